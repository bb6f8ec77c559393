#include "core/vcard/LineFolder.h"

#include "core/vcard/VCardLine.h"

namespace {

constexpr QStringView kLineEnd = u"\r\n";
constexpr QStringView kFold = u"\r\n ";

// The UTF-8 length of the character starting at `i`, and how many UTF-16
// units it takes.
struct Character {
    int octets;
    int units;
};

Character characterAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x80)
        return {1, 1};
    if (c < 0x800)
        return {2, 1};
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return {4, 2};
    return {3, 1};
}

// Calls `line(view, ended)` for each line of `text`, without its CR LF,
// until it returns false.
template <typename Fn> bool forEachLine(QStringView text, Fn &&line)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(kLineEnd, start);
        if (end < 0)
            return line(text.sliced(start), false);
        if (!line(text.sliced(start, end - start), true))
            return false;
        start = end + 2;
    }
    return true;
}

bool tooLong(QStringView line)
{
    // Three octets at most per UTF-16 unit: a short line needs no count.
    if (line.size() * 3 <= LineFolder::kMaxOctets)
        return false;
    qsizetype octets = 0;
    for (qsizetype i = 0; i < line.size();) {
        const Character c = characterAt(line, i);
        octets += c.octets;
        if (octets > LineFolder::kMaxOctets)
            return true;
        i += c.units;
    }
    return false;
}

bool isContinuation(QStringView line)
{
    return line.startsWith(u' ') || line.startsWith(u'\t');
}

// Whether `head` holds "QUOTED-PRINTABLE" in any letter case. Every line
// is asked, so the test looks for the word's first letter before
// comparing; none of the word's letters has another character folding
// to it, so ASCII case is all there is to compare.
bool mentionsQuotedPrintable(QStringView head)
{
    constexpr QStringView word = u"QUOTED-PRINTABLE";
    for (qsizetype i = 0; i + word.size() <= head.size(); ++i) {
        if ((head[i].unicode() | 0x20) == u'q' && VCardLine::equalsUpper(head.sliced(i, word.size()), word))
            return true;
    }
    return false;
}

bool isQuotedPrintableHead(QStringView line)
{
    if (isContinuation(line))
        return false;
    const qsizetype colon = line.indexOf(u':');
    return colon > 0 && mentionsQuotedPrintable(line.first(colon));
}

// "PHOTO...:" or "group.PHOTO...:": the photo's Base64 block follows.
bool isPhotoHead(QStringView line)
{
    const qsizetype end = line.indexOf(u':');
    QStringView name = end < 0 ? line : line.first(end);
    if (const qsizetype semicolon = name.indexOf(u';'); semicolon >= 0)
        name = name.first(semicolon);
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name = name.sliced(dot + 1);
    return name.compare(u"PHOTO", Qt::CaseInsensitive) == 0;
}

// Collects output and hands it on whenever it reaches the chunk size.
class Pieces {
public:
    Pieces(qsizetype chunk, const LineFolder::Emit &sink) : m_chunk(chunk), m_emit(sink)
    {
        m_piece.reserve(chunk + LineFolder::kMaxOctets + 8);
    }
    bool add(QStringView text)
    {
        m_piece.append(text);
        return m_piece.size() < m_chunk || flush();
    }
    bool flush()
    {
        if (m_piece.isEmpty())
            return true;
        const bool go = m_emit(m_piece);
        m_piece.resize(0);
        return go;
    }

private:
    qsizetype m_chunk;
    const LineFolder::Emit &m_emit;
    QString m_piece;
};

bool foldLine(Pieces &out, QStringView line)
{
    int octets = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size();) {
        const Character c = characterAt(line, i);
        if (octets + c.octets > LineFolder::kMaxOctets) {
            if (!out.add(line.sliced(start, i - start)) || !out.add(kFold))
                return false;
            start = i;
            octets = 1; // the space that opens the continuation line
        }
        octets += c.octets;
        i += c.units;
    }
    return out.add(line.sliced(start));
}

} // namespace

bool LineFolder::NeedsFolding(QStringView text)
{
    bool needs = false;
    forEachLine(text, [&](QStringView line, bool) {
        needs = tooLong(line);
        return !needs;
    });
    return needs;
}

bool LineFolder::Fold(QStringView text, qsizetype chunk, const Emit &sink)
{
    Pieces out(chunk, sink);
    bool inQuotedPrintable = false;
    bool inPhoto = false;
    const bool whole = forEachLine(text, [&](QStringView line, bool ended) {
        // A quoted-printable value runs on while its lines end in "=".
        inQuotedPrintable = inQuotedPrintable || isQuotedPrintableHead(line);
        if (!isContinuation(line))
            inPhoto = isPhotoHead(line);
        const bool asItIs = inQuotedPrintable || inPhoto || !tooLong(line);
        const bool written = asItIs ? out.add(line) : foldLine(out, line);
        inQuotedPrintable = inQuotedPrintable && line.endsWith(u'=');
        return written && (!ended || out.add(kLineEnd));
    });
    return whole && out.flush();
}

void LineFolder::Append(QString &out, QStringView text)
{
    Fold(text, 1 << 16, [&](QStringView piece) {
        out.append(piece);
        return true;
    });
}

QString LineFolder::Folded(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32 + 3);
    Append(out, text);
    return out;
}
