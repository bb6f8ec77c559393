#include "core/vcard/VCardLine.h"

namespace VCardLine {

char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

bool startsWithUpper(QStringView line, QStringView upper)
{
    if (line.size() < upper.size())
        return false;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        if (asciiUpper(line[i].unicode()) != upper[i].unicode())
            return false;
    }
    return true;
}

bool equalsUpper(QStringView line, QStringView upper)
{
    return line.size() == upper.size() && startsWithUpper(line, upper);
}

bool containsUrlMarker(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    const qsizetype n = colon < 0 ? line.size() : colon + 1;
    for (qsizetype i = 0; i + 3 < n; ++i) {
        if (asciiUpper(line[i].unicode()) != u'U' || asciiUpper(line[i + 1].unicode()) != u'R'
            || asciiUpper(line[i + 2].unicode()) != u'L')
            continue;
        const QChar next = line[i + 3];
        if (next == u':' || next == u';')
            return true;
    }
    return false;
}

unsigned nameWords(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return 0;
    const QStringView name = line.left(colon);
    const auto at = [name](qsizetype i, QStringView word, NameWord bit) {
        return startsWithUpper(name.mid(i), word) ? unsigned(bit) : 0u;
    };
    unsigned words = 0;
    for (qsizetype i = 0; i < colon; ++i) {
        switch (asciiUpper(name[i].unicode())) {
        case u'E':
            words |= at(i, u"EMAIL", WordEmail);
            break;
        case u'P':
            words |= at(i, u"PHOTO", WordPhoto) | at(i, u"PAGER", WordPager);
            break;
        case u'N':
            words |= at(i, u"NOTE", WordNote);
            break;
        case u'C':
            words |= at(i, u"CELL", WordCell);
            break;
        case u'M':
            words |= at(i, u"MOBILE", WordMobile);
            break;
        case u'F':
            words |= at(i, u"FAX", WordFax) | at(i, u"FBURL", WordFbUrl);
            break;
        case u'Q':
            words |= at(i, u"QUOTED-PRINTABLE", WordQuotedPrintable);
            break;
        case u'O':
            words |= at(i, u"ORG", WordOrg);
            break;
        case u'T':
            words |= at(i, u"TITLE", WordTitle) | at(i, u"TEL", WordTel);
            break;
        case u'R':
            words |= at(i, u"ROLE", WordRole) | at(i, u"REV", WordRev);
            break;
        case u'G':
            words |= at(i, u"GEO", WordGeo);
            break;
        case u'B':
            words |= at(i, u"BDAY", WordBday);
            break;
        case u'A':
            words |= at(i, u"ADR", WordAdr);
            break;
        case u'X':
            words |= at(i, u"X-ABADR", WordXAbAdr);
            break;
        case u'H':
            words |= at(i, u"HOME", WordHome);
            break;
        case u'W':
            words |= at(i, u"WORK", WordWork);
            break;
        default:
            break;
        }
    }
    return words;
}

QStringView valueOf(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    return colon < 0 ? QStringView() : line.mid(colon + 1);
}

bool startsWithBlank(QStringView line, bool tabsToo)
{
    return !line.isEmpty() && (line[0] == u' ' || (tabsToo && line[0] == u'\t'));
}

int versionOf(QStringView line)
{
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
            if (p == n && parts.size() < limit)
                parts.emplace_back();
        }
    }
    return parts;
}

} // namespace VCardLine
