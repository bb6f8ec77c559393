#include "core/vcard/QuotedPrintable.h"

#include "fuzz/QuotedPrintableDecode.h"

#include <gtest/gtest.h>

namespace {

QString rep(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

TEST(QuotedPrintableYap, EncodesEveryCaseOfTheTable)
{
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("Müller"), QStringLiteral("M=C3=BCller")},
        {QStringLiteral("x=y"), QStringLiteral("x=3Dy")},
        {QStringLiteral(".dot"), QStringLiteral("=2Edot")},
        {QStringLiteral("a.b"), QStringLiteral("a.b")},
        {QStringLiteral(" lead"), QStringLiteral("lead")},
        {QStringLiteral("a "), QStringLiteral("a=20")},
        {QStringLiteral("a\t"), QStringLiteral("a=09")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {rep('a', 80), rep('a', 70) + QStringLiteral("=\r\n") + rep('a', 10)},
        {rep('a', 70), rep('a', 70) + QStringLiteral("=")},
        {rep('a', 70) + QStringLiteral(".b"), rep('a', 70) + QStringLiteral("=\r\n=2Eb")},
        {rep('a', 69) + QStringLiteral("ä"), rep('a', 69) + QStringLiteral("=C3=\r\n=A4")},
        {QStringLiteral("x\ny"), QStringLiteral("x\r\ny")},
        {QStringLiteral("\r\nabc"), QStringLiteral("abc")},
        // Beyond the table: every kind of line break, empty lines kept
        // between breaks, a final break dropped, escapes counting three.
        {QStringLiteral("a\r\rb\r\n"), QStringLiteral("a\r\n\r\nb")},
        {QStringLiteral("\x01~\x7F"), QStringLiteral("=01~=7F")},
        {rep('=', 25), QStringLiteral("=3D").repeated(24) + QStringLiteral("=\r\n=3D")},
        {QStringLiteral("😀"), QStringLiteral("=F0=9F=98=80")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(QuotedPrintableYap(c.input).toStdString(), c.expected.toStdString());
    }
}

TEST(QuotedPrintableYap, ImportDecodingGivesTheTextBack)
{
    const QString samples[] = {
        QStringLiteral("Gärtnerei Nord; Hauptstraße 5"),
        QStringLiteral("https://example.org/?a=1&b=2"),
        QStringLiteral("  two leading, trailing  "),
        rep('x', 69) + QStringLiteral("ÄÖÜ") + rep('.', 140),
        QStringLiteral("日本語のテキスト ") + rep('=', 50),
        QStringLiteral(" "),
        QStringLiteral("tab\tinside\t"),
        rep(' ', 75) + QStringLiteral("x"), // blanks past the first output line stay
        rep(' ', 75),
    };
    for (const QString &s : samples) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(qptest::decodeValue(QuotedPrintableYap(s)).toStdString(), qptest::expectedRoundTrip(s).toStdString());
    }
    EXPECT_EQ(qptest::expectedRoundTrip(QStringLiteral("  two")), QStringLiteral("two"));
}

} // namespace
