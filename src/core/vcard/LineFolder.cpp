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

// Folds one line, or one piece of it: `octets` carries the count of the
// physical line so far from one piece to the next.
bool foldLine(Pieces &out, QStringView line, int &octets)
{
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

bool foldLine(Pieces &out, QStringView line)
{
    int octets = 0;
    return foldLine(out, line, octets);
}

// The UTF-8 length of `text`, counted only up to just past `limit`.
qsizetype octetsUpTo(QStringView text, qsizetype limit)
{
    qsizetype octets = 0;
    for (qsizetype i = 0; i < text.size() && octets <= limit;) {
        const Character c = characterAt(text, i);
        octets += c.octets;
        i += c.units;
    }
    return octets;
}

// The lines of a text in turn, with what the lines before tell: whether a
// quoted-printable value or the photo's block runs on.
class LineWalk {
public:
    explicit LineWalk(Pieces &out) : m_out(out) { }

    bool line(QStringView line, bool ended)
    {
        // A quoted-printable value runs on while its lines end in "=".
        m_inQuotedPrintable = m_inQuotedPrintable || isQuotedPrintableHead(line);
        if (!isContinuation(line))
            m_inPhoto = isPhotoHead(line);
        const bool asItIs = m_inQuotedPrintable || m_inPhoto || !tooLong(line);
        const bool written = asItIs ? m_out.add(line) : foldLine(m_out, line);
        m_inQuotedPrintable = m_inQuotedPrintable && line.endsWith(u'=');
        return written && (!ended || m_out.add(kLineEnd));
    }

    // A first line given as a head and the start of its value (no line
    // break in either), as line() would take the two joined.
    bool splitLine(QStringView head, QStringView value)
    {
        const qsizetype colon = head.indexOf(u':');
        m_inQuotedPrintable = colon > 0 && mentionsQuotedPrintable(head.first(colon));
        m_inPhoto = isPhotoHead(head);
        const bool asItIs = m_inQuotedPrintable || m_inPhoto
            || octetsUpTo(head, LineFolder::kMaxOctets) + octetsUpTo(value, LineFolder::kMaxOctets)
                <= LineFolder::kMaxOctets;
        int octets = 0;
        const bool written = asItIs ? m_out.add(head) && m_out.add(value)
                                    : foldLine(m_out, head, octets) && foldLine(m_out, value, octets);
        m_inQuotedPrintable = m_inQuotedPrintable && (value.isEmpty() ? head : value).endsWith(u'=');
        return written && m_out.add(kLineEnd);
    }

private:
    Pieces &m_out;
    bool m_inQuotedPrintable = false;
    bool m_inPhoto = false;
};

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
    LineWalk walk(out);
    const bool whole = forEachLine(text, [&](QStringView line, bool ended) { return walk.line(line, ended); });
    return whole && out.flush();
}

bool LineFolder::FoldEntry(QStringView head, QStringView tail, qsizetype chunk, const Emit &sink)
{
    Pieces out(chunk, sink);
    LineWalk walk(out);
    if (head.contains(u'\r') || head.contains(u'\n') || !head.contains(u':') || isContinuation(head)) {
        // Not a plain head: fold the joined text as any other.
        QString whole;
        whole.reserve(head.size() + tail.size() + 2);
        whole.append(head).append(tail).append(kLineEnd);
        return Fold(whole, chunk, sink);
    }
    qsizetype end = tail.indexOf(kLineEnd);
    if (!walk.splitLine(head, end < 0 ? tail : tail.first(end)))
        return false;
    // Every later line ends, the last one by the entry's own line end.
    while (end >= 0) {
        const qsizetype start = end + 2;
        end = tail.indexOf(kLineEnd, start);
        if (!walk.line(end < 0 ? tail.sliced(start) : tail.sliced(start, end - start), true))
            return false;
    }
    return out.flush();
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
