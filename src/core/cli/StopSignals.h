#pragma once

#include <atomic>
#include <csignal>

// Catches the signals that ask a headless run to stop (SIGINT, SIGTERM,
// SIGHUP, SIGPIPE) for as long as it lives. The handler only notes the
// signal: the run asks Received() at its checkpoints, unwinds, and its
// destructors remove what it made. EndIfReceived() then ends the process
// by that signal, so the shell still sees it die the way it was asked to.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The signal caught so far (the first one), or 0.
    static int Received();
    // Set together with Received(), for work that polls a cancel flag
    // (a server request under way).
    static const std::atomic<bool> *Flag();
    // With a signal caught: puts back its default action and raises it. The
    // handlers are restored first.
    void EndIfReceived();

private:
    static void note(int signal);
    void restore();

    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    struct sigaction m_previous[4] {};
    bool m_installed = false;
};
