#include "core/vcard/QuotedPrintable.h"

#include "fuzz/QuotedPrintableDecode.h"

#include <gtest/gtest.h>

namespace {

QString rep(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

TEST(encodeQuotedPrintable, EncodesEveryCaseOfTheTable)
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
        // A line break is an escape like any other, so the value stays one
        // property for readers that unfold continuation lines.
        {QStringLiteral("x\ny"), QStringLiteral("x=0D=0Ay")},
        {QStringLiteral("\r\nabc"), QStringLiteral("=0D=0Aabc")},
        {QStringLiteral("a\r\rb\r\n"), QStringLiteral("a=0D=0A=0D=0Ab=0D=0A")},
        {rep('a', 68) + QStringLiteral("\nb"), rep('a', 68) + QStringLiteral("=0D=\r\n=0Ab")},
        // Beyond the table: escapes counting three.
        {QStringLiteral("\x01~\x7F"), QStringLiteral("=01~=7F")},
        {rep('=', 25), QStringLiteral("=3D").repeated(24) + QStringLiteral("=\r\n=3D")},
        {QStringLiteral("😀"), QStringLiteral("=F0=9F=98=80")},
        // A blank that begins the value is escaped, one after it is not.
        {QStringLiteral("\tx"), QStringLiteral("=09x")},
        {QStringLiteral("  two"), QStringLiteral("=20 two")},
        {QStringLiteral(" "), QStringLiteral("=20")},
        {QStringLiteral("\r\n x"), QStringLiteral("=0D=0A x")},
        {rep('a', 140), rep('a', 70) + QStringLiteral("=\r\n") + rep('a', 70)},
        // A blank opening a line past a soft break is escaped: readers that
        // unfold before decoding would take it for a fold and drop it.
        {rep('a', 70) + QStringLiteral(" b"), rep('a', 70) + QStringLiteral("=\r\n=20b")},
        {rep('a', 70) + QStringLiteral("\tb"), rep('a', 70) + QStringLiteral("=\r\n=09b")},
        // A colon is escaped only past a soft break, where a reader would
        // take the continuation line for a property of its own.
        {QStringLiteral("Tel: 5"), QStringLiteral("Tel: 5")},
        {rep('a', 70) + QStringLiteral("N:X"), rep('a', 70) + QStringLiteral("=\r\nN=3AX")},
        {QStringLiteral("ß").repeated(12) + QStringLiteral("TEL:1"),
            QStringLiteral("=C3=9F").repeated(12) + QStringLiteral("=\r\nTEL=3A1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(encodeQuotedPrintable(c.input).toStdString(), c.expected.toStdString());
    }
}

TEST(encodeQuotedPrintable, ImportDecodingGivesTheTextBack)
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
        EXPECT_EQ(qptest::decodeNote(encodeQuotedPrintable(s)).toStdString(), s.toStdString());
    }
    // Line breaks come back as CR LF, empty lines at either end included.
    const struct {
        QString text;
        QString back;
    } multiLine[] = {
        {QStringLiteral("a\nb\rc\r\n\r\nd"), QStringLiteral("a\r\nb\r\nc\r\n\r\nd")},
        {QStringLiteral("\n\n  x\n\n"), QStringLiteral("\r\n\r\n  x\r\n\r\n")},
        {QStringLiteral("\n  \nx"), QStringLiteral("\r\n  \r\nx")},
        {QStringLiteral("\r") + rep(' ', 75) + QStringLiteral("x"), QStringLiteral("\r\n") + rep(' ', 75) + QStringLiteral("x")},
        {QStringLiteral(" a\n b "), QStringLiteral(" a\r\n b ")},
        {rep('x', 69) + QStringLiteral("ä\n") + rep('=', 30), rep('x', 69) + QStringLiteral("ä\r\n") + rep('=', 30)},
    };
    for (const auto &m : multiLine) {
        SCOPED_TRACE(m.text.toStdString());
        EXPECT_EQ(qptest::expectedRoundTrip(m.text), m.back);
        EXPECT_EQ(qptest::decodeNote(encodeQuotedPrintable(m.text)), m.back);
    }
}

} // namespace
