#pragma once
// The whole of QLTAGENT once its process has started: the command line and its checks,
// the conversion, the settings.
#include "destination.h"

#include <cstdint>
#include <functional>

// The converter's hooks for tests (quillet_convertor.h); empty in the program.
struct qltagent_test_hooks {
    std::function<void(std::uint32_t)> before_page;
    std::function<void(destination_step)> before_destination_step;
};

// Runs the program on its command line and gives its exit code (0; every other ending
// leaves the process from inside).
int qltagent_program(int argc, char* argv[], const qltagent_test_hooks& hooks = {});
