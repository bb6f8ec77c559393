/*
 * Builds, matches, orders and trims contact-list text with ASCII-only case folding, so results do
 * not depend on the locale. The one exception is FormatThousands, which uses the default QLocale.
 * CompareText and FoldPrefix fold the same way, so a sort can compare packed prefixes first and
 * call CompareText only when they are equal.
 */
#include "core/text/ListText.h"

#include "core/text/TextTrim.h"

#include <QLocale>

#include <algorithm>

namespace ListText {

namespace {

char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Maps each code unit on its own; anything outside A-Z and a-z, surrogates included, passes
// through unchanged.
template <char16_t (*Fold)(char16_t)> QString mapAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(Fold(c.unicode()));
    return out;
}

} // namespace

QString BuildFullName(const QString &first, const QString &middle, const QString &last)
{
    // Built in one allocation: this runs for every contact of every list load.
    QString full;
    // The +2 covers the at most two separating spaces.
    full.reserve(first.size() + middle.size() + last.size() + 2);
    // Empty parts are skipped, so no leading or doubled space appears: ("Ann", "", "Lee") gives
    // "Ann Lee".
    for (const QString *part : {&first, &middle, &last}) {
        if (part->isEmpty())
            continue;
        if (!full.isEmpty())
            full += QLatin1Char(' ');
        full += *part;
    }
    return full;
}

namespace {

// Joins the pieces, then trims the result, in one allocation.
QString joinTrimmed(std::initializer_list<QStringView> pieces)
{
    qsizetype size = 0;
    for (QStringView piece : pieces)
        size += piece.size();
    QString out;
    out.reserve(size);
    for (QStringView piece : pieces)
        out += piece;
    // Trimming after the join drops a separator left by an empty side: first "Ann" with an empty
    // middle joins to "Ann " and trims to "Ann".
    const QStringView trimmed = ::TrimControl(QStringView(out));
    if (trimmed.size() != out.size())
        out = trimmed.toString();
    return out;
}

} // namespace

QString BuildLastNameFirst(QStringView first, QStringView middle, QStringView last)
{
    const QStringView blank = u" ";
    if (last.isEmpty())
        return joinTrimmed({::TrimControl(first), blank, middle});
    if (!first.isEmpty() || !middle.isEmpty())
        return joinTrimmed({::TrimControl(last), u", ", ::TrimControl(first), blank, ::TrimControl(middle)});
    return ::TrimControl(last).toString();
}

bool TextContains(QStringView text, QStringView part)
{
    // Compared in place: the list load asks this for every contact.
    const auto same = [](QChar a, QChar b) { return asciiLower(a.unicode()) == asciiLower(b.unicode()); };
    // With an empty text, std::search returns end even for an empty part. The isEmpty test keeps
    // the rule that an empty part is found in any text.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end() || part.isEmpty();
}

bool StartsWithDigit(QStringView text)
{
    return !text.isEmpty() && text.front() >= u'0' && text.front() <= u'9';
}

QString TrimControl(const QString &text)
{
    const QStringView trimmed = ::TrimControl(QStringView(text));
    // When nothing is trimmed, the original string is returned instead of being rebuilt.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString AsciiUpper(const QString &text)
{
    return mapAscii<asciiUpper>(text);
}

QString AsciiLower(const QString &text)
{
    return mapAscii<asciiLower>(text);
}

int CompareText(QStringView a, QStringView b)
{
    // If the shorter text's length matches folded, length decides: "ab" against "AbC" gives -1.
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = asciiUpper(pa[i]);
        const char16_t cb = asciiUpper(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

FoldedPrefix FoldPrefix(QStringView text)
{
    FoldedPrefix prefix;
    // Four 16-bit units fill each word, units 0-3 in high and 4-7 in low. The first unit goes in
    // the top bits, so integer order follows text order: "Ab" packs high as 0x0041004200000000,
    // low 0.
    for (qsizetype i = 0; i < 8; ++i) {
        // A missing code unit packs as 0, below every character, so a text
        // sorts before its longer continuations.
        const quint64 unit = i < text.size() ? asciiUpper(text[i].unicode()) : 0;
        quint64 &word = i < 4 ? prefix.high : prefix.low;
        word = (word << 16) | unit;
    }
    return prefix;
}

QString FormatThousands(qint64 value)
{
    return QLocale().toString(value);
}

} // namespace ListText
