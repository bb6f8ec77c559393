/*
 * Tests LineFolder, which breaks vCard lines longer than 75 UTF-8 octets into continuation lines
 * that start with a space. Fixed cases pin where the breaks fall and which lines are left alone. A
 * seeded random test checks the limit, unfolding and piece-wise output over many texts. Further
 * tests check that a false return from the emit callback stops folding, and that FoldEntry, given
 * a head and a tail apart, matches Folded on their join.
 */
#include "core/vcard/LineFolder.h"

#include <QRandomGenerator>
#include <QStringList>

#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

// Every physical line's UTF-8 length, line ends not counted.
std::vector<qsizetype> octetsPerLine(const QString &text)
{
    std::vector<qsizetype> lengths;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        lengths.push_back(line.toUtf8().size());
    return lengths;
}

// Removes each CR LF followed by a space, the inverse of folding, as long as the input held no
// such sequence of its own.
QString unfolded(QString text)
{
    return text.replace(QStringLiteral("\r\n "), QString());
}

} // namespace

TEST(LineFolder, BreaksAt75OctetsNeverInsideACharacter)
{
    const QString a75(75, u'a');
    const QString e = QStringLiteral("é"); // two octets
    const QString clef = QString::fromUtf16(u"\U0001D11E"); // four octets, a surrogate pair
    // Each case gives the input and the exact folded output. A continuation line's leading space
    // counts toward its 75 octets, so 150 z fold into 75, then space plus 74, then space plus 1.
    // The line after a quoted-printable soft break and the continuation lines of a PHOTO block are
    // expected unchanged even past 75 octets, while the lines after them are folded as usual.
    const struct {
        const char *name;
        QString in;
        QString out;
    } cases[] = {
        {"short", QStringLiteral("FN:Ann\r\n"), QStringLiteral("FN:Ann\r\n")},
        {"exactly 75", a75 + QStringLiteral("\r\n"), a75 + QStringLiteral("\r\n")},
        {"76", a75 + QStringLiteral("b\r\n"), a75 + QStringLiteral("\r\n b\r\n")},
        {"no line end", a75 + QStringLiteral("b"), a75 + QStringLiteral("\r\n b")},
        // After "N:" 36 two-octet characters make 74 octets; the 37th would end at 76.
        {"two-octet", QStringLiteral("N:") + e.repeated(40) + QStringLiteral("\r\n"),
            QStringLiteral("N:") + e.repeated(36) + QStringLiteral("\r\n ") + e.repeated(4) + QStringLiteral("\r\n")},
        {"four-octet", QString(72, u'x') + clef + QStringLiteral("\r\n"),
            QString(72, u'x') + QStringLiteral("\r\n ") + clef + QStringLiteral("\r\n")},
        {"continuation counts its space", QString(75 + 74 + 1, u'z'),
            QString(75, u'z') + QStringLiteral("\r\n ") + QString(74, u'z') + QStringLiteral("\r\n z")},
        {"quoted-printable kept", QStringLiteral("NOTE;ENCODING=QUOTED-PRINTABLE:") + QString(70, u'q')
                + QStringLiteral("=\r\n") + QString(80, u'r') + QStringLiteral("\r\nX:") + QString(80, u's'),
            QStringLiteral("NOTE;ENCODING=QUOTED-PRINTABLE:") + QString(70, u'q') + QStringLiteral("=\r\n")
                + QString(80, u'r') + QStringLiteral("\r\nX:") + QString(73, u's') + QStringLiteral("\r\n ")
                + QString(7, u's')},
        {"photo block kept", QStringLiteral("item1.PHOTO;ENCODING=b:") + QString(80, u'A') + QStringLiteral("\r\n ")
                + QString(80, u'B') + QStringLiteral("\r\nNOTE:") + QString(76, u'n'),
            QStringLiteral("item1.PHOTO;ENCODING=b:") + QString(80, u'A') + QStringLiteral("\r\n ") + QString(80, u'B')
                + QStringLiteral("\r\nNOTE:") + QString(70, u'n') + QStringLiteral("\r\n ") + QString(6, u'n')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineFolder::Folded(c.in), c.out);
        // NeedsFolding must be true exactly when Folded would change the text.
        EXPECT_EQ(LineFolder::NeedsFolding(c.in), c.in != c.out);
    }
}

// Any text: every line within 75 octets, valid UTF-16 in every piece handed
// on, the same result whatever the piece size, and unfolding gives the text
// back.
TEST(LineFolder, AnyTextFoldsWithinTheLimitAndUnfoldsBack)
{
    // A fixed seed makes every round reproducible from its number.
    QRandomGenerator random(36);
    // Characters of one to four UTF-8 octets plus vCard separators. The high surrogate 0xD834 is
    // always followed by its low half below, so the text stays valid UTF-16.
    const char16_t alphabet[] = {u'a', u' ', u'\u00e9', u'\u20ac', 0xD834, u';', u':', u'\\'};
    for (int round = 0; round < 200; ++round) {
        QString text;
        const int lines = 1 + int(random.bounded(5));
        for (int l = 0; l < lines; ++l) {
            // Line heads such as X-L0: never begin with a space, so no input line looks like a
            // continuation and unfolding restores the text exactly.
            text += QStringLiteral("X-L%1:").arg(l);
            const int length = int(random.bounded(400));
            for (int i = 0; i < length; ++i) {
                const char16_t c = alphabet[random.bounded(int(std::size(alphabet)))];
                text += QChar(c);
                if (c == 0xD834)
                    text += QChar(char16_t(0xDD1E));
            }
            text += QStringLiteral("\r\n");
        }
        const QString folded = LineFolder::Folded(text);
        for (const qsizetype octets : octetsPerLine(folded))
            ASSERT_LE(octets, LineFolder::kMaxOctets) << round;
        ASSERT_EQ(unfolded(folded), text) << round;

        QString pieced;
        // Folding in pieces of 7 must never split a surrogate pair across two pieces, and the
        // pieces joined must equal the one-shot result.
        ASSERT_TRUE(LineFolder::Fold(text, 7, [&](QStringView piece) {
            EXPECT_FALSE(piece.last(1)[0].isHighSurrogate());
            EXPECT_FALSE(piece.first(1)[0].isLowSurrogate());
            pieced += piece;
            return true;
        }));
        ASSERT_EQ(pieced, folded) << round;
    }
}

TEST(LineFolder, AStoppedEmitStopsTheFolding)
{
    int calls = 0;
    // The callback returns false on its third call; Fold must report false and make no further
    // call.
    EXPECT_FALSE(LineFolder::Fold(QString(1000, u'a'), 10, [&](QStringView) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

// An entry folded from its head and tail apart comes out exactly as the
// two joined and folded: long and short, quoted-printable, the photo's
// block, later lines in the tail, characters of every UTF-8 length.
TEST(LineFolder, AnEntryFoldsAsItsJoinedText)
{
    // 70 ASCII characters, then characters of two, two, three and four octets near the first
    // break, then a long tail.
    const QString longValue = QString(70, u'x') + QStringLiteral("äß€😀") + QString(200, u'y');
    const struct {
        std::string head;
        QString tail;
    } cases[] = {
        {"NOTE:", QStringLiteral("short")},
        {"NOTE:", QString()},
        {"NOTE;LANGUAGE=de:", longValue},
        {"item1.NOTE:", longValue + QStringLiteral("\r\n") + longValue},
        {"NOTE:", longValue + QStringLiteral("\r\n")},
        {"NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:", QString(100, u'a') + QStringLiteral("=\r\n") + longValue},
        {"PHOTO;ENCODING=b;TYPE=JPEG:", QString(100, u'A') + QStringLiteral("\r\n ") + QString(100, u'B')},
        {" continued:", longValue},
        {"NOHEAD", longValue},
        {"X-LONG-HEAD;X-PARAM=" + std::string(90, 'p') + ":", longValue},
    };
    // The cases cover an empty tail, tails that hold or end in further lines, a head that starts
    // with a space, one without a colon and one longer than a whole line.
    for (const auto &c : cases) {
        const QString head = QString::fromStdString(c.head);
        SCOPED_TRACE(c.head);
        QString apart;
        ASSERT_TRUE(LineFolder::FoldEntry(head, c.tail, 64, [&](QStringView piece) {
            apart += piece;
            return true;
        }));
        // FoldEntry adds the entry's closing CR LF itself, so it is compared with the join plus CR
        // LF.
        EXPECT_EQ(apart, LineFolder::Folded(head + c.tail + QStringLiteral("\r\n")));
    }
    int calls = 0;
    // A stop from the callback is reported by FoldEntry as false too.
    EXPECT_FALSE(LineFolder::FoldEntry(u"NOTE:", longValue, 10, [&](QStringView) { return ++calls < 3; }));
}
