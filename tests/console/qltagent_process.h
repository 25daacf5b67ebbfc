#pragma once
// Runs the built QLTAGENT as a child process with its own settings home, and collects
// what it wrote on its two streams and its exit code as the shell sees it.
#include "test_support.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qltagent_process {

struct result {
    std::string out;
    std::string err;
    int exit_code = -1; // 0..255; 1000 + signal number when a signal ended the child

    // Whether the child was ended for running past its time limit.
    bool timed_out() const;
};

struct launch {
    std::vector<std::string> arguments; // after the program's name
    std::filesystem::path home;         // HOME; XDG_CONFIG_HOME is its ".config"
    std::filesystem::path cwd;          // the child's current directory
    // When set, the child drops root's privileges before the program starts and takes the
    // area's environment (run_unprivileged); `home` must then be the area's home.
    const test_support::unprivileged_area* unprivileged = nullptr;
    unsigned time_limit_seconds = 60;   // ends the child (SIGALRM) after that long
    std::size_t file_size_limit = 0;    // no file written past that many bytes (a full disk); 0: none
};

std::string program_path();
result run(const launch& how);

// Runs QLTAGENT as run() does, with its conversion held once `pages_done` pages are done:
// `while_held` runs then, in this process, and the run goes on after it. Throws when the
// run does not hold there within a deadline (it ended, or hangs), having ended the child.
result run_held(const launch& how, std::uint32_t pages_done, const std::function<void()>& while_held);

// The same, held at `hold`: a number of pages done, or a step of putting the text into the
// destination ("replacing", "renaming" or "writing_in_place"); `while_held` gets the child's
// process id, so that it may signal the child. The child is let go on after it, when it
// still runs.
result run_held_at_step(const launch& how, const std::string& hold, const std::function<void(pid_t)>& while_held);

} // namespace qltagent_process
