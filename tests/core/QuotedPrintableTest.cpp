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
        {QStringLiteral(" lead"), QStringLiteral("=20lead")},
        {QStringLiteral("a "), QStringLiteral("a=20")},
        {QStringLiteral("a\t"), QStringLiteral("a=09")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {rep('a', 80), rep('a', 70) + QStringLiteral("=\r\n") + rep('a', 10)},
        {rep('a', 70), rep('a', 70)},
        {QStringLiteral("Ñ").repeated(12), QStringLiteral("=C3=91").repeated(12)},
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
        // A blank that begins the value is escaped, one after it is not; a
        // blank line trims away at the start.
        {QStringLiteral("\tx"), QStringLiteral("=09x")},
        {QStringLiteral("  two"), QStringLiteral("=20 two")},
        {QStringLiteral(" "), QStringLiteral("=20")},
        {QStringLiteral("\r\n x"), QStringLiteral("x")},
        {rep('a', 140), rep('a', 70) + QStringLiteral("=\r\n") + rep('a', 70)},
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
        EXPECT_EQ(qptest::decodeNote(QuotedPrintableYap(s)).toStdString(), s.toStdString());
    }
    // Line breaks come back as CR LF; empty lines at either end are lost.
    const struct {
        QString text;
        QString back;
    } multiLine[] = {
        {QStringLiteral("a\nb\rc\r\n\r\nd"), QStringLiteral("a\r\nb\r\nc\r\n\r\nd")},
        {QStringLiteral("\n\n  x\n\n"), QStringLiteral("x")},
        {QStringLiteral("\n  \nx"), QStringLiteral(" \r\nx")},
        {QStringLiteral("\r") + rep(' ', 75) + QStringLiteral("x"), rep(' ', 5) + QStringLiteral("x")},
        {QStringLiteral(" a\n b "), QStringLiteral(" a\r\n b ")},
        {rep('x', 69) + QStringLiteral("ä\n") + rep('=', 30), rep('x', 69) + QStringLiteral("ä\r\n") + rep('=', 30)},
    };
    for (const auto &m : multiLine) {
        SCOPED_TRACE(m.text.toStdString());
        EXPECT_EQ(qptest::expectedRoundTrip(m.text), m.back);
        EXPECT_EQ(qptest::decodeNote(QuotedPrintableYap(m.text)), m.back);
    }
}

} // namespace
