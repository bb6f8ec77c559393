#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QThread>

class Workspace;

// The worker of one vCard import: stores the queued lines while the window
// stays responsive. Progress arrives as a queued signal, only when the
// rounded percentage changes.
class ImportThread : public QThread {
    Q_OBJECT
public:
    explicit ImportThread(Workspace &workspace, QObject *parent = nullptr);

    // The error that ended the import, empty after success.
    const QString &error() const { return m_error; }
    qsizetype records() const { return m_records; }
    // Seconds since the import started, as shown at its end.
    double elapsedSeconds() const { return m_elapsed.nsecsElapsed() / 1e9; }

Q_SIGNALS:
    void progressChanged(int percent);

protected:
    void run() override;

private:
    Workspace &m_workspace;
    QString m_error;
    qsizetype m_records = 0;
    QElapsedTimer m_elapsed;
};
