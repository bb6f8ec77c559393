#pragma once

#include "core/online/UpdateChecker.h"

#include <QThread>

#include <atomic>
#include <functional>

// The update check's thread. The main window reads the result and the
// opened update state once the thread has finished (CheckFinished()).
// Destroying the object waits for a running check to end (at most the
// check's time-outs), so closing the program during a check is safe.
class UpdateCheck : public QThread {
    Q_OBJECT
public:
    explicit UpdateCheck(UpdateCheckOptions options, QObject *parent = nullptr);
    ~UpdateCheck() override;

    // The check itself; run() calls it on the thread.
    void CheckNow();

    bool CheckFinished() const { return m_finished.load(std::memory_order_acquire); }
    // Valid once CheckFinished() is true.
    const UpdateCheckResult &result() const { return m_result; }
    UpdateState &state() { return m_checker.state(); }

    // Adjusts the options of every check made from now on; tests point the
    // check at a local server and a throw-away state file with it.
    using OptionsHook = std::function<void(UpdateCheckOptions &)>;
    static void SetOptionsHook(OptionsHook hook);
    static UpdateCheckOptions Adjusted(UpdateCheckOptions options);

protected:
    void run() override;

private:
    UpdateChecker m_checker;
    UpdateCheckResult m_result;
    std::atomic<bool> m_finished {false};
};
