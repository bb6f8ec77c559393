#pragma once

#include <QChar>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include <functional>
#include <vector>

// The about window's rain of falling letters, without the painting: the
// grid, the drops and, for each step, the cells to erase and the glyphs to
// write in order. The window replays the operations on its surface.
class LetterRain {
public:
    static constexpr int kCharWidth = 8;
    static constexpr int kCharHeight = 12;
    static constexpr int kMaxDrops = 5000;
    static constexpr int kTailLength = 40;

    // Returns a number from 0 to n - 1, each with equal chance (n >= 1).
    using RandomSource = std::function<int(int n)>;

    struct Drop {
        int column = 0;
        int row = 0; // the head's cell row
        int speed = 1; // moves one row every `speed` ticks (1..3)
        int brightness = 0; // 0..99
    };

    // One drawing operation: fill `rect` black, or write `glyph` in
    // `colour` on black with its top-left corner at `at`.
    struct Paint {
        enum Kind { Erase, Glyph } kind = Erase;
        QRect rect;
        QPoint at;
        QChar glyph;
        QRgb colour = 0;
    };

    // The system's generator when no source is given.
    explicit LetterRain(RandomSource random = {});

    // Tick counter back to 0, then Reset.
    void Start(int outerWidth, int outerHeight);
    // A grid for the window's outer size (8 by 12 pixel cells) and a fresh
    // set of two drops per column; the tick counter is kept.
    void Reset(int outerWidth, int outerHeight);
    void InitDrops();
    // Adds one drop in column (count mod width); nothing once 5000 exist.
    void AddDrop();
    // Moves every drop on and returns what to paint, in order.
    std::vector<Paint> MatrixStep();

    // The paint operations of one drop writing one glyph.
    void DrawDropChar(const Drop &drop, QChar glyph, std::vector<Paint> &out) const;

    static QRgb HeadColour(int brightness);
    static QRgb TrailColour(int brightness);

    QString glyphs = QStringLiteral("quo");

    int matrixWidth() const { return m_matrixWidth; }
    int matrixHeight() const { return m_matrixHeight; }
    int tick() const { return m_tick; }
    const std::vector<Drop> &drops() const { return m_drops; }
    std::vector<Drop> &drops() { return m_drops; }

private:
    int random(int n) const;

    RandomSource m_random;
    int m_matrixWidth = 0;
    int m_matrixHeight = 0;
    int m_tick = 0;
    std::vector<Drop> m_drops;
};
