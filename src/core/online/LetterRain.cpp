/*
 * Steps a rain of falling letters on a grid of 8 by 12 pixel cells. Start or Reset sizes the grid
 * and seeds two drops per column. Each MatrixStep draws every drop and then moves it, returning
 * paint operations for the window to replay. Random choices come from the given source or from
 * Qt's global generator.
 */
#include "core/online/LetterRain.h"

#include <QRandomGenerator>

LetterRain::LetterRain(RandomSource random) : m_random(std::move(random))
{
    m_drops.reserve(kMaxDrops);
}

int LetterRain::random(int n) const
{
    // With at most one choice, the source is not asked.
    if (n <= 1)
        return 0;
    const int value = m_random ? m_random(n) : static_cast<int>(QRandomGenerator::global()->bounded(n));
    return value < 0 || value >= n ? 0 : value; // a faulty source must not leave the grid
}

void LetterRain::Start(int outerWidth, int outerHeight)
{
    m_tick = 0;
    Reset(outerWidth, outerHeight);
}

void LetterRain::Reset(int outerWidth, int outerHeight)
{
    // Example: an 800 by 600 window gives 100 columns and 50 rows, and so 200 drops.
    m_matrixWidth = outerWidth > 0 ? outerWidth / kCharWidth : 0;
    m_matrixHeight = outerHeight > 0 ? outerHeight / kCharHeight : 0;
    InitDrops();
}

void LetterRain::InitDrops()
{
    m_drops.clear();
    for (int i = 0; i < 2 * m_matrixWidth; ++i)
        AddDrop();
}

void LetterRain::AddDrop()
{
    // With a width of 0 the column would be a modulo by zero, so no drop is added.
    if (static_cast<int>(m_drops.size()) >= kMaxDrops || m_matrixWidth <= 0)
        return;
    Drop d;
    d.column = static_cast<int>(m_drops.size()) % m_matrixWidth;
    d.row = random(m_matrixHeight);
    d.speed = 1 + random(3);
    d.brightness = random(100);
    m_drops.push_back(d);
}

std::vector<LetterRain::Paint> LetterRain::MatrixStep()
{
    std::vector<Paint> out;
    out.reserve(m_drops.size() * 3);
    for (Drop &d : m_drops) {
        // Each drop draws its own random glyph at every step; an empty glyph set writes blanks.
        const QChar glyph = glyphs.isEmpty() ? QChar(u' ') : glyphs.at(random(static_cast<int>(glyphs.size())));
        DrawDropChar(d, glyph, out);
        if (m_tick % d.speed == 0) {
            ++d.row;
            // The head runs two rows past the last row, then restarts at the top of the same
            // column with a new speed and brightness.
            if (d.row > m_matrixHeight + 1) {
                d.row = 0;
                d.speed = 1 + random(3);
                d.brightness = random(100);
            }
        }
    }
    ++m_tick;
    return out;
}

void LetterRain::DrawDropChar(const Drop &drop, QChar glyph, std::vector<Paint> &out) const
{
    const int x = drop.column * kCharWidth;
    int r = drop.row - kTailLength;
    // Example: with 50 rows, a head at row 10 erases row 10 - 40 = -30, which wraps to row 21.
    while (r < 0)
        r += m_matrixHeight + 1;
    out.push_back({Paint::Erase, QRect(x, r * kCharHeight, kCharWidth, kCharHeight), {}, {}, 0});
    if (drop.row > 0)
        out.push_back({Paint::Glyph, {}, QPoint(x, (drop.row - 1) * kCharHeight), glyph, TrailColour(drop.brightness)});
    out.push_back({Paint::Glyph, {}, QPoint(x, drop.row * kCharHeight), glyph, HeadColour(drop.brightness)});
}

namespace {

QRgb greenish(int level)
{
    return qRgb(level * 150 / 255, level, level * 100 / 255);
}

} // namespace

QRgb LetterRain::HeadColour(int brightness)
{
    // Example: brightness 99 gives a head of (148, 252, 98) and a trail of (49, 84, 32).
    return greenish(brightness * 255 / 100);
}

QRgb LetterRain::TrailColour(int brightness)
{
    return greenish(brightness * 255 / 100 / 3);
}
