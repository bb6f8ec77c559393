#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

// Runs one server job (open, sync) off the owner's thread, so requests
// never block it. The job reports progress texts through a queued signal
// and may be cancelled through cancelFlag().
class ServerJobThread : public QThread {
    Q_OBJECT
public:
    using Job = std::function<void(ServerJobThread &)>;

    ServerJobThread(Job job, QObject *parent = nullptr);

    const std::atomic<bool> &cancelFlag() const { return m_cancel; }
    void cancel() { m_cancel = true; }
    bool cancelled() const { return m_cancel; }

    // From the job: a progress text for the status bar.
    void report(const QString &text) { Q_EMIT Progress(text); }
    // From the job: how much of the work is done, for the progress bar.
    void reportCount(int done, int total) { Q_EMIT Counted(done, total); }

    // From the job: runs `ask` on the thread of `owner` and waits for it.
    template <typename T> T askOwner(QObject *owner, const std::function<T()> &ask)
    {
        T answer {};
        QMetaObject::invokeMethod(
            owner, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
        return answer;
    }

Q_SIGNALS:
    void Progress(const QString &text);
    void Counted(int done, int total);

protected:
    void run() override;

private:
    Job m_job;
    std::atomic<bool> m_cancel {false};
};
