/*
 * Text helpers for the list: joining name parts, trimming blanks and control characters, and case
 * folding, comparison and containment that touch only the ASCII letters, so results never depend
 * on the locale.
 */
#include "core/list/ListText.h"

#include <QLocale>

namespace ListText {

namespace {

// Only 'a'..'z' change; accented and other non-ASCII letters pass through as they are.
char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

template <char16_t (*Fold)(char16_t)>
QString mapAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(Fold(c.unicode()));
    return out;
}

} // namespace

// Empty parts are skipped with no doubled blank: ("Ann", "", "Lee") gives "Ann Lee", and three
// empty parts give an empty text.
QString BuildFullName(const QString &first, const QString &middle, const QString &last)
{
    QString full;
    for (const QString *part : {&first, &middle, &last}) {
        if (part->isEmpty())
            continue;
        if (!full.isEmpty())
            full += QLatin1Char(' ');
        full += *part;
    }
    return full;
}

// With a last name: ("Ann", "", "Lee") gives "Lee, Ann" once the trailing blank is trimmed.
// Without one: first and middle joined by a blank, then trimmed.
QString BuildFullName2(const QString &first, const QString &middle, const QString &last)
{
    if (last.isEmpty())
        return TrimControl(TrimControl(first) + QLatin1Char(' ') + middle);
    if (!first.isEmpty() || !middle.isEmpty())
        return TrimControl(TrimControl(last) + QStringLiteral(", ") + TrimControl(first) + QLatin1Char(' ')
                           + TrimControl(middle));
    return TrimControl(last);
}

// Both sides are folded to lower case for A–Z only, so "é" does not match "É".
bool TextContains(const QString &text, const QString &part)
{
    return AsciiLower(text).contains(AsciiLower(part));
}

bool StartsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.front() >= u'0' && text.front() <= u'9';
}

// Every code unit up to 32 counts as blank: the space and the control characters. The text itself
// is returned when nothing is trimmed.
QString TrimControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

QString AsciiUpper(const QString &text)
{
    return mapAscii<asciiUpper>(text);
}

QString AsciiLower(const QString &text)
{
    return mapAscii<asciiLower>(text);
}

// Code units are compared after upper-casing A–Z, then the shorter text comes first: "abc" before
// "ABD", "ab" before "abc".
int CompareText(const QString &a, const QString &b)
{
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

// Uses the default locale, so the group separator follows the process's locale setting.
QString FormatThousands(qint64 value)
{
    return QLocale().toString(value);
}

} // namespace ListText
