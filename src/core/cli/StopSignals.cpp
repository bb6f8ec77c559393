#include "core/cli/StopSignals.h"

#include <cstddef>
#include <iterator>
#include <signal.h>

namespace {

volatile std::sig_atomic_t g_received = 0;
// Lock-free, so setting it is safe in a signal handler.
std::atomic<bool> g_stop {false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

StopSignals::StopSignals()
{
    g_received = 0;
    g_stop.store(false);
    struct sigaction action {};
    action.sa_handler = &StopSignals::note;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on: not every writer of the run
    // repeats a call that failed with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &m_previous[i]);
    m_installed = true;
}

StopSignals::~StopSignals()
{
    restore();
}

void StopSignals::note(int signal)
{
    if (g_received == 0)
        g_received = signal;
    g_stop.store(true);
}

const std::atomic<bool> *StopSignals::Flag()
{
    return &g_stop;
}

int StopSignals::Received()
{
    return g_received;
}

void StopSignals::restore()
{
    if (!m_installed)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &m_previous[i], nullptr);
    m_installed = false;
}

void StopSignals::EndIfReceived()
{
    const int signal = g_received;
    if (signal == 0)
        return;
    restore();
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
}
