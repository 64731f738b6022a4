#include "platform/EndSignal.h"

#include <atomic>
#include <csignal>

namespace plat {

namespace {

static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_endSignal{0};

void OnEndSignal(int signalNumber) {
    g_endSignal.store(signalNumber);
    // A player who presses Ctrl+C again while the shutdown runs means it: both
    // signals fall back to their default from now on.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

bool InstallEndSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

int TakeEndSignal() { return g_endSignal.exchange(0); }

} // namespace plat
