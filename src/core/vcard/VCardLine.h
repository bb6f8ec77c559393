#pragma once

#include "core/vcard/LineList.h"

#include <QString>
#include <QStringView>

#include <vector>

// Tests and pieces of one vCard text line, as the parser sees it: letter
// case is ignored for ASCII letters only (a-z), never by Unicode folding.
namespace VCardLine {

char16_t asciiUpper(char16_t c);
// `upper` is upper-case ASCII.
bool startsWithUpper(QStringView line, QStringView upper);
bool equalsUpper(QStringView line, QStringView upper);

// The text after the head's colon; empty for a line without one.
QStringView valueOf(QStringView line);

// Whether the line begins with a space (or, with tabsToo, a tab).
bool startsWithBlank(QStringView line, bool tabsToo);

// "VERSION:2.1", "VERSION:3.0" or "VERSION:4.0" (ASCII letters in any case)
// as 21, 30 or 40; 0 for any other line.
int versionOf(QStringView line);

// The head of a property line, "group.NAME;params:", as views into it.
// The value starts after `colon`: the first colon outside double quotes
// (quoted parameter values may hold one), or the first colon at all when
// the quotes never close.
struct Head {
    QStringView group; // without its dot; empty when there is none
    QStringView name;
    QStringView params; // after the first ";", empty when there are none
    qsizetype colon = -1; // -1 when the line has no colon
};
Head headOf(QStringView line);

// Calls f(name, value) for each parameter of a head's `params`, split at
// ";" outside double quotes. A bare word (a 2.1 type such as "HOME") comes
// with an empty name. The value keeps its quotes.
template <typename F> void forEachParam(QStringView params, F &&f)
{
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i <= params.size(); ++i) {
        if (i < params.size()) {
            if (params[i] == u'"')
                quoted = !quoted;
            if (quoted || params[i] != u';')
                continue;
        }
        const QStringView param = params.mid(start, i - start);
        start = i + 1;
        if (param.isEmpty())
            continue;
        const qsizetype eq = param.indexOf(u'=');
        if (eq < 0)
            f(QStringView(), param);
        else
            f(param.first(eq), param.sliced(eq + 1));
    }
}

// Calls f(word) for each type word of a head's `params`: the bare words and
// the comma-separated values of TYPE parameters, without quotes.
template <typename F> void forEachTypeWord(QStringView params, F &&f);

// The type words and encodings of a head that the field mapping looks at,
// as a set of TypeWord bits.
enum TypeWord : unsigned {
    TypeHome = 1u << 0,
    TypeWork = 1u << 1,
    TypeCell = 1u << 2,
    TypeFax = 1u << 3,
    TypePager = 1u << 4,
    TypeIsdn = 1u << 5,
    TypeModem = 1u << 6,
    TypeBbs = 1u << 7,
    QuotedPrintable = 1u << 8,
};
unsigned typeWords(QStringView params);

// Characters the quoted-printable rule can make disappear: "=", the hex
// digits of "=00" and "=0A", line breaks after "=", trailing blanks. Any
// other character leaves something in the decoded value.
bool mayVanish(QChar c);

// Whether a line's head ends in it: a colon outside double quotes.
bool hasWholeHead(QStringView line);

// Splits a structured name at ";": a part that starts with a double quote
// runs to the next single double quote (a doubled one stands for one), and
// whatever follows it up to the next ";" is a part of its own. Outside
// quotes a backslash and the character after it are one pair, so an escaped
// ";" does not split (the pair stays in the part for unescaping). A final
// ";" ends with an empty part; an empty text has none. At most `limit`
// parts.
std::vector<QString> splitNameParts(QStringView v, size_t limit);

template <typename F> void forEachTypeWord(QStringView params, F &&f)
{
    forEachParam(params, [&f](QStringView name, QStringView value) {
        if (name.isEmpty()) {
            f(value);
            return;
        }
        if (!equalsUpper(name, u"TYPE"))
            return;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= value.size(); ++i) {
            if (i < value.size() && value[i] != u',')
                continue;
            QStringView word = value.mid(start, i - start);
            start = i + 1;
            if (word.startsWith(u'"'))
                word = word.sliced(1);
            if (word.endsWith(u'"'))
                word.chop(1);
            if (!word.isEmpty())
                f(word);
        }
    });
}

} // namespace VCardLine
