#pragma once
// Holding the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP) while a file is
// rewritten in place, so that a user's Ctrl+C or a shutdown does not leave it cut short. A
// signal that arrives meanwhile, on any thread, is noted and takes effect once the hold
// ends. SIGKILL can't be held.
namespace plat {

class termination_signals_held {
public:
    // From here on the three signals are noted instead of acted on; one that the process
    // ignores stays ignored.
    termination_signals_held();
    // Puts back what the process did on each signal, then raises the first one noted.
    ~termination_signals_held();
    termination_signals_held(const termination_signals_held&) = delete;
    termination_signals_held& operator=(const termination_signals_held&) = delete;
};

} // namespace plat
