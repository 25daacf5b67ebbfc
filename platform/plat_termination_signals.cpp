#include "plat_termination_signals.h"

#include <csignal>
#include <mutex>
#include <signal.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int held_count = sizeof held_signals / sizeof held_signals[0];

// One hold at a time: the actions it put back are those from before the first.
std::mutex hold_mutex;
struct sigaction saved_actions[held_count];
bool installed[held_count] = {};
volatile std::sig_atomic_t noted = 0;

void note_signal(int signal_number)
{
    if (noted == 0)
        noted = signal_number;
}

} // namespace

termination_signals_held::termination_signals_held()
{
    hold_mutex.lock();
    noted = 0;
    struct sigaction noting {};
    noting.sa_handler = note_signal;
    ::sigfillset(&noting.sa_mask);
    noting.sa_flags = SA_RESTART;
    for (int i = 0; i < held_count; ++i) {
        installed[i] = false;
        if (::sigaction(held_signals[i], nullptr, &saved_actions[i]) != 0)
            continue;
        if (saved_actions[i].sa_handler == SIG_IGN && (saved_actions[i].sa_flags & SA_SIGINFO) == 0)
            continue;
        installed[i] = ::sigaction(held_signals[i], &noting, nullptr) == 0;
    }
}

termination_signals_held::~termination_signals_held()
{
    for (int i = 0; i < held_count; ++i)
        if (installed[i])
            ::sigaction(held_signals[i], &saved_actions[i], nullptr);
    const int pending = noted;
    noted = 0;
    hold_mutex.unlock();
    // Sent to the process, as the signal was, so that whatever it does on it now happens.
    if (pending != 0)
        ::kill(::getpid(), pending);
}

} // namespace plat
