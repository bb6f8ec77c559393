#include "core/online/LetterRain.h"

#include <deque>
#include <gtest/gtest.h>

namespace {

// Hands out scripted numbers, then zeros; records every range asked for.
struct ScriptedRandom {
    std::deque<int> values;
    std::vector<int> ranges;
    LetterRain::RandomSource source()
    {
        return [this](int n) {
            ranges.push_back(n);
            if (values.empty())
                return 0;
            const int v = values.front();
            values.pop_front();
            return v;
        };
    }
};

using Paint = LetterRain::Paint;

} // namespace

TEST(LetterRain, GridFollowsTheOuterSizeWithTwoDropsPerColumn)
{
    ScriptedRandom random;
    LetterRain rain(random.source());
    rain.Start(462, 413); // outer size of a 446 by 374 client area
    EXPECT_EQ(rain.matrixWidth(), 57);
    EXPECT_EQ(rain.matrixHeight(), 34);
    ASSERT_EQ(rain.drops().size(), 114u);
    for (size_t i = 0; i < rain.drops().size(); ++i)
        EXPECT_EQ(rain.drops()[i].column, int(i % 57));
    // Row, speed and brightness from their ranges, in this order.
    EXPECT_EQ(std::vector<int>(random.ranges.begin(), random.ranges.begin() + 3), (std::vector<int> {34, 3, 100}));

    rain.Start(8 * 3000, 120); // the table holds 5000 drops at most
    EXPECT_EQ(rain.drops().size(), 5000u);
    rain.Start(7, 11); // too small for one cell
    EXPECT_TRUE(rain.drops().empty());
    EXPECT_TRUE(rain.MatrixStep().empty());
    rain.Start(16, 5); // columns but no rows: drops stay in row 0 and 1
    EXPECT_EQ(rain.drops().size(), 4u);
    for (int i = 0; i < 10; ++i)
        rain.MatrixStep();
}

TEST(LetterRain, DropsMoveEverySpeedTicksAndRestartBelowTheGrid)
{
    ScriptedRandom random;
    LetterRain rain(random.source());
    rain.Start(8, 120); // one column, ten rows
    rain.drops().resize(1);
    rain.drops()[0] = {0, 5, 3, 50};
    std::vector<int> rows;
    for (int tick = 0; tick < 7; ++tick) {
        rain.MatrixStep();
        rows.push_back(rain.drops()[0].row);
    }
    // Moves on ticks 0, 3 and 6.
    EXPECT_EQ(rows, (std::vector<int> {6, 6, 6, 7, 7, 7, 8}));
    EXPECT_EQ(rain.tick(), 7);

    rain.drops()[0] = {0, 11, 1, 50}; // matrixHeight + 1
    random.values = {0, 1, 42}; // glyph, then speed 2 and brightness 42
    rain.MatrixStep();
    EXPECT_EQ(rain.drops()[0].row, 0);
    EXPECT_EQ(rain.drops()[0].speed, 2);
    EXPECT_EQ(rain.drops()[0].brightness, 42);
}

TEST(LetterRain, EachDropErasesItsTailAndWritesTrailAndHead)
{
    LetterRain rain([](int) { return 0; });
    rain.Start(80, 600); // 10 columns, 50 rows
    std::vector<Paint> out;
    rain.DrawDropChar({3, 10, 1, 99}, u'q', out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, Paint::Erase);
    EXPECT_EQ(out[0].rect, QRect(24, (50 - 29) * 12, 8, 12)); // row 10 - 40 + 51
    EXPECT_EQ(out[1].kind, Paint::Glyph);
    EXPECT_EQ(out[1].at, QPoint(24, 9 * 12));
    EXPECT_EQ(out[1].colour, LetterRain::TrailColour(99));
    EXPECT_EQ(out[2].at, QPoint(24, 10 * 12));
    EXPECT_EQ(out[2].colour, LetterRain::HeadColour(99));
    EXPECT_EQ(out[2].glyph, u'q');

    out.clear();
    rain.DrawDropChar({0, 0, 1, 50}, u'o', out); // row 0: no trail
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rect.top(), 11 * 12); // 0 - 40 + 51
    EXPECT_EQ(out[1].at, QPoint(0, 0));

    // Small grids wrap the tail more than once.
    rain.Start(8, 36); // 3 rows: 0 - 40 + 4 * 10 = 0
    out.clear();
    rain.DrawDropChar({0, 0, 1, 50}, u'o', out);
    EXPECT_EQ(out[0].rect.top(), 0);
}

TEST(LetterRain, ColoursByIntegerDivision)
{
    EXPECT_EQ(LetterRain::HeadColour(99), qRgb(148, 252, 98)); // L = 252
    EXPECT_EQ(LetterRain::TrailColour(99), qRgb(49, 84, 32)); // D = 84
    EXPECT_EQ(LetterRain::HeadColour(50), qRgb(74, 127, 49));
    EXPECT_EQ(LetterRain::TrailColour(50), qRgb(24, 42, 16));
    EXPECT_EQ(LetterRain::HeadColour(0), qRgb(0, 0, 0));
}

TEST(LetterRain, GlyphsAreDrawnFromTheText)
{
    ScriptedRandom random;
    LetterRain rain(random.source());
    rain.Start(8, 120);
    rain.drops().resize(1);
    rain.drops()[0] = {0, 3, 1, 50};
    for (int pick : {0, 1, 2}) {
        random.values = {pick};
        const auto out = rain.MatrixStep();
        EXPECT_EQ(out.back().glyph, QStringLiteral("quo").at(pick));
    }
    // A source out of its range cannot index past the glyphs.
    LetterRain faulty([](int n) { return n + 5; });
    faulty.Start(80, 120);
    for (const Paint &p : faulty.MatrixStep())
        EXPECT_TRUE(p.kind == Paint::Erase || QStringLiteral("quo").contains(p.glyph));
}
