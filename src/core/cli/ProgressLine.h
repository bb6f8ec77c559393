#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// A status line on a terminal, rewritten in place. It stays silent for
// short work: nothing is shown before kDelayMs have passed since it was
// made, and updates come at most every kIntervalMs.
class ProgressLine {
public:
    static constexpr qint64 kDelayMs = 500;
    static constexpr qint64 kIntervalMs = 100;

    // Disabled lines never print (stderr is not a terminal).
    ProgressLine(FILE *stream, bool enabled);
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;
    ~ProgressLine();

    void show(const QString &text);
    // Erases the line if one is shown, so other output starts clean.
    void clear();

private:
    FILE *m_stream;
    bool m_enabled;
    bool m_shown = false;
    qint64 m_lastMs = -kIntervalMs;
    QElapsedTimer m_clock;
};
