/*
 * Takes one vCard line apart and tests it, comparing letters in ASCII upper case only. headOf
 * finds the value's colon, then cuts the head into group, name and params. valueOf and typeWords
 * both build on the head: typeWords walks the params through the header's forEachParam and
 * forEachTypeWord.
 */
#include "core/vcard/VCardLine.h"

namespace VCardLine {

char16_t asciiUpper(char16_t c)
{
    // Only a-z move down by 32 to A-Z; every other code unit comes back unchanged.
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

bool startsWithUpper(QStringView line, QStringView upper)
{
    if (line.size() < upper.size())
        return false;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        // Only `line` is upper-cased, so a lower-case letter in `upper` can never match.
        if (asciiUpper(line[i].unicode()) != upper[i].unicode())
            return false;
    }
    return true;
}

bool equalsUpper(QStringView line, QStringView upper)
{
    return line.size() == upper.size() && startsWithUpper(line, upper);
}

Head headOf(QStringView line)
{
    Head head;
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == u':' && !quoted) {
            colon = i;
            break;
        }
    }
    // Used only when a quote never closes, so that the unmatched quote does not hide the value.
    if (colon < 0)
        colon = line.indexOf(u':');
    head.colon = colon;
    QStringView text = colon < 0 ? line : line.first(colon);
    // The params are cut off before the group is looked for, so a dot inside a parameter is never
    // taken as a group separator. For example, "item1.TEL;TYPE=CELL:1" gives group "item1", name
    // "TEL", params "TYPE=CELL" and colon 19.
    const qsizetype semicolon = text.indexOf(u';');
    if (semicolon >= 0) {
        head.params = text.sliced(semicolon + 1);
        text = text.first(semicolon);
    }
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        head.group = text.first(dot);
        text = text.sliced(dot + 1);
    }
    head.name = text;
    return head;
}

unsigned typeWords(QStringView params)
{
    if (params.isEmpty())
        return 0;
    unsigned bits = 0;
    forEachTypeWord(params, [&bits](QStringView word) {
        static constexpr struct {
            const char16_t *word;
            TypeWord bit;
        } kWords[] = {{u"HOME", TypeHome}, {u"WORK", TypeWork}, {u"CELL", TypeCell}, {u"MOBILE", TypeCell},
            {u"FAX", TypeFax}, {u"PAGER", TypePager}, {u"ISDN", TypeIsdn}, {u"MODEM", TypeModem}, {u"BBS", TypeBbs},
            {u"QUOTED-PRINTABLE", QuotedPrintable}};
        // The first listed word that matches sets its bit. MOBILE and CELL set the same bit, and a
        // bare 2.1 QUOTED-PRINTABLE counts like ENCODING=QUOTED-PRINTABLE.
        for (const auto &w : kWords) {
            if (equalsUpper(word, w.word)) {
                bits |= w.bit;
                return;
            }
        }
    });
    forEachParam(params, [&bits](QStringView name, QStringView value) {
        if (equalsUpper(name, u"ENCODING") && equalsUpper(value, u"QUOTED-PRINTABLE"))
            bits |= QuotedPrintable;
    });
    return bits;
}

QStringView valueOf(QStringView line)
{
    const qsizetype colon = headOf(line).colon;
    return colon < 0 ? QStringView() : line.mid(colon + 1);
}

bool startsWithBlank(QStringView line, bool tabsToo)
{
    return !line.isEmpty() && (line[0] == u' ' || (tabsToo && line[0] == u'\t'));
}

int versionOf(QStringView line)
{
    // Eleven characters is "VERSION:" plus a three-character number, so a longer line, such as one
    // with a trailing blank, gives 0.
    if (line.size() != 11 || !startsWithUpper(line, u"VERSION:"))
        return 0;
    const QStringView number = line.mid(8);
    if (number == u"2.1")
        return 21;
    if (number == u"3.0")
        return 30;
    if (number == u"4.0")
        return 40;
    return 0;
}

// Unlike headOf, there is no fall-back colon here: a line whose quote never closes reports false.
bool hasWholeHead(QStringView line)
{
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u':' && !quoted)
            return true;
    }
    return false;
}

bool mayVanish(QChar c)
{
    switch (c.unicode()) {
    case u'=':
    case u'0':
    case u'A':
    case u'a':
    case u'\r':
    case u'\n':
    case u' ':
    case u'\t':
        return true;
    default:
        return false;
    }
}

std::vector<QString> splitNameParts(QStringView v, size_t limit)
{
    std::vector<QString> parts;
    const qsizetype n = v.size();
    qsizetype p = 0;
    // Once `limit` parts are taken, the rest of the text is ignored.
    while (p < n && parts.size() < limit) {
        QString part;
        if (v[p] == u'"') {
            ++p;
            while (p < n) {
                if (v[p] == u'"') {
                    if (p + 1 < n && v[p + 1] == u'"') {
                        part.append(u'"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                part.append(v[p++]);
            }
        } else {
            qsizetype end = p;
            while (end < n && v[end] != u';')
                end += v[end] == u'\\' && end + 1 < n ? 2 : 1;
            part = v.mid(p, end - p).toString();
            p = end;
        }
        parts.push_back(std::move(part));
        if (p < n && v[p] == u';') {
            ++p;
            // "x;" gives "x" and then an empty part, but only while the limit leaves room for it.
            if (p == n && parts.size() < limit)
                parts.emplace_back();
        }
    }
    return parts;
}

} // namespace VCardLine
