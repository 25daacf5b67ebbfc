// How QLTAGENT puts its text into the destination, run as a process: through the standard
// output it was started with, in one step over an existing file, or in place, and what a
// signal during that step leaves.
#include "../fixtures/five_pages_text.h"
#include "planted_links.h"
#include "qltagent_process.h"
#include "test_support.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using fixture_text::five_pages;
using test_support::read_file;
using test_support::write_file;

constexpr int failed = 255;
constexpr int ended_by_kill = 1000 + SIGKILL;
constexpr int ended_by_term = 1000 + SIGTERM;

const std::string source = QLT_FIXTURES_DIR "/five_pages.pdf";
const std::string all_pages = five_pages({1, 2, 3, 4, 5});

// Runs `script` in the shell in `folder`, with QLTAGENT's path in $QLTAGENT and its own
// settings home; the shell's exit code. It is ended after a minute, should it hang.
int run_shell(const test_support::settings_home& home, const std::string& script)
{
    const std::string command = "cd '" + home.path().string() + "' && QLTAGENT='" + qltagent_process::program_path() +
                                "' timeout 60 sh -c '" + script + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The text through the standard output the program was started with goes where that
// output stands and as it was opened: after what the log held, between what the shell
// writes before and after, once for each document of a loop.
TEST(qltagent_standard_output, the_text_goes_where_the_output_stands)
{
    test_support::settings_home home;
    const struct {
        const char* name;
        std::string script;
        std::string expected;
    } cases[] = {
        {"appended to a log",
         "echo LOG > out.log; \"$QLTAGENT\" --src=" + source + " --dest=/dev/stdout --pages=2 >> out.log",
         "LOG\n" + five_pages({2})},
        {"between the shell's lines",
         "{ echo BEFORE; \"$QLTAGENT\" --src=" + source + " --dest=/dev/stdout --pages=1; echo AFTER; } > out.log",
         "BEFORE\n" + five_pages({1}) + "AFTER\n"},
        {"through /proc/self/fd/1 and /dev/fd/1 in a loop",
         "rm -f out.log; for name in /proc/self/fd/1 /dev/fd/1 /dev/stdout; do \"$QLTAGENT\" --src=" + source +
             " --dest=$name --pages=3 >> out.log; done",
         five_pages({3}) + five_pages({3}) + five_pages({3})},
        {"through a link that leads to it",
         "ln -sf /dev/stdout to-output.txt; \"$QLTAGENT\" --src=" + source + " --dest=to-output.txt --pages=4 > out.log",
         five_pages({4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_shell(home, c.script), 0);
        EXPECT_EQ(read_file(home.file("out.log")), c.expected);
    }
}

// A descriptor that the program was started with but only for reading can't take the text.
TEST(qltagent_standard_output, a_descriptor_open_only_for_reading_is_refused)
{
    test_support::settings_home home;
    write_file(home.file("kept.txt"), "keep me");
    EXPECT_EQ(run_shell(home, "\"$QLTAGENT\" --src=" + source +
                                  " --dest=/dev/fd/3 3< kept.txt > out.log; echo $? >> out.log"),
              0);
    EXPECT_EQ(read_file(home.file("out.log")), "Error:\nBad file descriptor\n" + std::to_string(failed) + "\n");
    EXPECT_EQ(read_file(home.file("kept.txt")), "keep me");
}

struct held_case {
    const char* name;
    const char* step;
    int signal;
    // Gives the destination another link, so that it is written in place.
    bool other_link;
    int exit_code;
    bool whole_text;
};

// A signal at each step of the replacement: SIGKILL before the text took the destination's
// place leaves the old bytes; SIGTERM waits until the text is whole, then ends the program.
TEST(qltagent_held_replacement, a_signal_leaves_the_old_text_or_the_whole_new_one)
{
    const held_case cases[] = {
        {"killed before the text takes the place in one step", "replacing", SIGKILL, false, ended_by_kill, false},
        {"killed before the rename", "renaming", SIGKILL, false, ended_by_kill, false},
        {"asked to end before the rename", "renaming", SIGTERM, false, ended_by_term, true},
        {"killed while writing in place", "writing_in_place", SIGKILL, true, ended_by_kill, false},
        {"asked to end while writing in place", "writing_in_place", SIGTERM, true, ended_by_term, true},
        {"interrupted while writing in place", "writing_in_place", SIGINT, true, 1000 + SIGINT, true},
    };
    // Longer than the text, so that a text written in place and not yet cut shows.
    const std::string old_text(4096, 'o');
    for (const held_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::settings_home home;
        const fs::path work = home.path() / "work";
        fs::create_directory(work);
        const std::string dest = (work / "out.txt").string();
        write_file(dest, old_text);
        if (c.other_link)
            fs::create_hard_link(dest, work / "other-name.txt");
        const auto files_before = test_support::files_below(work);
        std::string while_held;
        const auto result = qltagent_process::run_held_at_step(
            {{"--src=" + source, "--dest=" + dest}, home.path(), work}, c.step, [&](pid_t child) {
                while_held = read_file(dest);
                ASSERT_EQ(kill(child, c.signal), 0);
            });
        EXPECT_EQ(result.exit_code, c.exit_code);
        const bool killed_in_place = c.signal == SIGKILL && std::string(c.step) == "writing_in_place";
        if (killed_in_place) {
            // In place, nothing holds SIGKILL back: the destination holds a part.
            EXPECT_NE(read_file(dest), all_pages);
        } else {
            EXPECT_EQ(read_file(dest), c.whole_text ? all_pages : old_text);
        }
        if (c.other_link) {
            EXPECT_EQ(read_file((work / "other-name.txt").string()), read_file(dest));
        }
        if (std::string(c.step) != "writing_in_place") {
            EXPECT_EQ(while_held, old_text);
        }
        // Killed between the naming of the text and its rename, the text is left under its
        // hidden name beside the destination; else nothing is left.
        if (!(c.signal == SIGKILL && std::string(c.step) == "renaming")) {
            EXPECT_EQ(test_support::files_below(work), files_before);
        }
    }
}

// A run killed while it converts leaves nothing of its staged text behind.
TEST(qltagent_held_replacement, a_run_killed_during_the_pages_leaves_no_staged_text)
{
    test_support::settings_home home;
    const fs::path work = home.path() / "work";
    fs::create_directory(work);
    const std::string dest = (work / "out.txt").string();
    write_file(dest, "keep me");
    const auto files_before = test_support::files_below(work);
    const auto killed = qltagent_process::run_held_at_step(
        {{"--src=" + source, "--dest=" + dest}, home.path(), work}, "2",
        [&](pid_t child) { ASSERT_EQ(kill(child, SIGKILL), 0); });
    EXPECT_EQ(killed.exit_code, ended_by_kill);
    EXPECT_EQ(test_support::files_below(work), files_before);
    EXPECT_EQ(read_file(dest), "keep me");
}

// What another user planted in a folder that everyone may write and that has the sticky bit
// is refused before a page is converted, whatever the machine's protection settings: a
// link to a file of the user's, one that leads nowhere, a file to read what is written.
// Root meets them, and an ordinary user.
TEST(qltagent_planted, another_users_link_or_file_in_a_sticky_folder_is_refused)
{
    if (!test_support::can_plant_links())
        GTEST_SKIP() << "only root can make files that another user owns";
    for (const bool as_root : {true, false}) {
        SCOPED_TRACE(as_root ? "root" : "an ordinary user");
        const test_support::unprivileged_area area;
        const std::string src = area.copy_in(source, "doc.pdf");
        const test_support::planted_destinations planted(area.path(), !as_root);
        for (const char* name : test_support::planted_names) {
            SCOPED_TRACE(name);
            const auto result = qltagent_process::run({{"--src=" + src, "--dest=" + planted.in_shared(name)},
                                                       area.home(), area.path(), as_root ? nullptr : &area});
            EXPECT_EQ(result.exit_code, failed);
            EXPECT_EQ(result.out, "Error:\nPermission denied\n");
        }
        EXPECT_TRUE(planted.untouched());
    }
}

} // namespace
