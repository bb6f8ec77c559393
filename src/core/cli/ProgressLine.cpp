/*
 * Rewrites one terminal status line in place with an erase sequence, throttled by an elapsed
 * timer. The line is erased again on clear or destruction, so later output starts at the line's
 * beginning.
 */
#include "core/cli/ProgressLine.h"

namespace {

// Carriage return, the text, then "erase to end of line".
constexpr const char *kEraseLine = "\r\x1b[K";

} // namespace

ProgressLine::ProgressLine(FILE *stream, bool enabled) : m_stream(stream), m_enabled(enabled)
{
    m_clock.start();
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(const QString &text)
{
    if (!m_enabled)
        return;
    const qint64 now = m_clock.elapsed();
    // m_lastMs starts at -kIntervalMs, so the first call after the delay always prints. For
    // example, a call at 520 ms shows, 580 ms is skipped, and 620 ms shows.
    if (now < kDelayMs || now - m_lastMs < kIntervalMs)
        return;
    m_lastMs = now;
    std::fputs(kEraseLine, m_stream);
    std::fputs(text.toUtf8().constData(), m_stream);
    std::fflush(m_stream);
    m_shown = true;
}

void ProgressLine::clear()
{
    if (!m_shown)
        return;
    std::fputs(kEraseLine, m_stream);
    std::fflush(m_stream);
    m_shown = false;
}
