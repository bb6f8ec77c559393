#include "core/vcard/TextFileReader.h"

#include "core/i18n/Translator.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Files are read and decoded in pieces of this size; a character or a
// CR LF split between two pieces is joined again.
constexpr qsizetype kBufferSize = 64 * 1024;

struct Signature {
    TextEncoding encoding;
    qsizetype length;
};

// A byte-order mark that overrides the caller's encoding ("+/v" is only a
// detection hint: it is part of the UTF-7 text).
bool byteOrderMark(QByteArrayView head, Signature &mark)
{
    const auto starts = [head](std::initializer_list<unsigned char> bytes) {
        if (head.size() < qsizetype(bytes.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char b : bytes) {
            if (static_cast<unsigned char>(head[i++]) != b)
                return false;
        }
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        mark = {TextEncoding::Utf8, 3};
    else if (starts({0xFF, 0xFE, 0x00, 0x00}))
        mark = {TextEncoding::Utf32LE, 4};
    else if (starts({0x00, 0x00, 0xFE, 0xFF}))
        mark = {TextEncoding::Utf32BE, 4};
    else if (starts({0xFE, 0xFF}))
        mark = {TextEncoding::Utf16BE, 2};
    else if (starts({0xFF, 0xFE}))
        mark = {TextEncoding::Utf16LE, 2};
    else
        return false;
    return true;
}

QString formatted(QString text, std::initializer_list<QString> args)
{
    for (const QString &arg : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, arg);
    }
    return text;
}

[[noreturn]] void throwOpenError(const QString &fileName, const QString &reason)
{
    throw TextFileError(formatted(Translate(QStringLiteral("Cannot read the file %s: %s")), {fileName, reason}));
}

[[noreturn]] void throwDecodeError(const QString &fileName, const TextDecodeError &e)
{
    throw TextFileError(formatted(Translate(QStringLiteral("The file %s is not valid %s text (byte %s).")),
        {fileName, TextEncodingName(e.encoding()), QString::number(e.offset())}));
}

// Splits decoded text into lines as it arrives. CR LF, a lone CR and a
// lone LF each end a line; so does CR CR LF, which a second conversion of
// CR LF line ends leaves behind, so that it never makes an empty line in
// the middle of a folded value. A line end split across two pieces counts
// as one.
class LineSplitter {
public:
    explicit LineSplitter(LineList &lines) : m_lines(lines) { }

    void add(std::u16string_view text)
    {
        const char16_t *p = text.data();
        const qsizetype n = qsizetype(text.size());
        qsizetype start = resume(p, n);
        for (qsizetype i = start; i < n; ++i) {
            const char16_t c = p[i];
            if (c != u'\r' && c != u'\n')
                continue;
            endLine(QStringView(p + start, i - start));
            if (c == u'\r') {
                if (i + 1 == n)
                    m_pending = Pending::Cr;
                else if (p[i + 1] == u'\n')
                    ++i;
                else if (p[i + 1] == u'\r' && i + 2 == n) {
                    m_pending = Pending::CrCr;
                    ++i;
                } else if (p[i + 1] == u'\r' && p[i + 2] == u'\n')
                    i += 2;
            }
            start = i + 1;
        }
        if (start < n)
            m_lines.appendToOpenLine(QStringView(p + start, n - start));
    }

    void finish()
    {
        if (m_pending == Pending::CrCr)
            endLine({}); // the second CR ended an empty line
        m_pending = Pending::None;
        if (m_lines.openLineSize() > 0)
            m_lines.endLine();
    }

private:
    // What the end of the last piece left undecided.
    enum class Pending { None, Cr, CrCr };

    void endLine(QStringView tail)
    {
        m_lines.appendToOpenLine(tail);
        m_lines.endLine();
    }

    // Finishes a line end begun in the last piece; returns where this
    // piece's own text starts.
    qsizetype resume(const char16_t *p, qsizetype n)
    {
        const Pending pending = m_pending;
        m_pending = Pending::None;
        if (n == 0) {
            m_pending = pending;
            return 0;
        }
        if (pending == Pending::Cr) {
            if (p[0] == u'\n')
                return 1;
            if (p[0] == u'\r' && n > 1 && p[1] == u'\n')
                return 2;
            if (p[0] == u'\r' && n == 1) {
                m_pending = Pending::CrCr;
                return 1;
            }
        } else if (pending == Pending::CrCr) {
            if (p[0] == u'\n')
                return 1;
            endLine({}); // the second CR ended an empty line
        }
        return 0;
    }

    LineList &m_lines;
    Pending m_pending = Pending::None;
};

// Removes the folds that split a UTF-8 character: writers fold at 75 bytes
// and sometimes inside a multi-byte character. A line break (CR LF, CR or
// LF) plus the one space or tab after it goes when the byte after them is a
// UTF-8 continuation byte (0x80 to 0xBF), which no valid text has there.
// A tail that may still become such a fold is held back for the next piece.
class Utf8FoldJoiner {
public:
    QByteArrayView add(QByteArrayView piece, bool last)
    {
        QByteArrayView in = piece;
        if (!m_held.isEmpty()) {
            m_held.append(piece);
            m_joined.swap(m_held);
            m_held.clear();
            in = m_joined;
        }
        m_out.clear();
        bool changed = false;
        const qsizetype n = in.size();
        // Line breaks are found with memchr: most of the text is not looked at.
        const auto next = [&in, n](char c, qsizetype from) {
            if (from >= n)
                return n;
            const void *found = std::memchr(in.data() + from, c, size_t(n - from));
            return found ? qsizetype(static_cast<const char *>(found) - in.data()) : n;
        };
        qsizetype nextLf = next('\n', 0);
        qsizetype nextCr = next('\r', 0);
        qsizetype start = 0;
        while (true) {
            const qsizetype i = std::min(nextLf, nextCr);
            if (i >= n)
                break;
            qsizetype k = i + 1;
            if (in[i] == '\r' && k < n && in[k] == '\n')
                ++k;
            const bool undecided = k >= n || (isBlank(in[k]) && k + 1 >= n);
            if (undecided && !last) {
                m_out.append(in.sliced(start, i - start));
                m_held = in.sliced(i).toByteArray();
                return m_out;
            }
            if (k + 1 < n && isBlank(in[k]) && isContinuation(in[k + 1])) {
                m_out.append(in.sliced(start, i - start));
                start = k + 1;
                changed = true;
            }
            if (nextLf < k)
                nextLf = next('\n', k);
            if (nextCr < k)
                nextCr = next('\r', k);
        }
        if (!changed)
            return in;
        m_out.append(in.sliced(start));
        return m_out;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    static bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

    QByteArray m_held;
    QByteArray m_joined;
    QByteArray m_out;
};

void appendDecoded(QIODevice &device, TextEncoding encoding, LineList &lines, const QString &fileName, bool joinFolds)
{
    std::vector<char> storage(kBufferSize);
    char *buffer = storage.data();
    qint64 got = device.read(buffer, kBufferSize);
    if (got < 0)
        throwOpenError(fileName, device.errorString());
    qsizetype skip = 0;
    Signature mark {};
    if (byteOrderMark(QByteArrayView(buffer, got), mark)) {
        encoding = mark.encoding;
        skip = mark.length;
    }
    // Room for the text at once: no encoding gives more UTF-16 units than
    // the file has bytes.
    if (const qint64 size = device.size(); size > 0 && !device.isSequential())
        lines.reserve(qsizetype(size));

    std::optional<Utf8FoldJoiner> joiner;
    if (joinFolds && encoding == TextEncoding::Utf8)
        joiner.emplace();
    TextDecoder decoder(encoding);
    LineSplitter splitter(lines);
    std::u16string text;
    bool first = true;
    const auto decodePiece = [&](QByteArrayView piece) {
        text.clear();
        decoder.decode(piece, text);
        std::u16string_view view(text);
        // The U+FEFF that a UTF-7 signature decodes to is a mark too.
        if (first && encoding == TextEncoding::Utf7 && !view.empty() && view.front() == u'\uFEFF')
            view.remove_prefix(1);
        first = first && view.empty();
        splitter.add(view);
    };
    try {
        while (got > 0) {
            const QByteArrayView piece(buffer + skip, got - skip);
            decodePiece(joiner ? joiner->add(piece, false) : piece);
            skip = 0;
            got = device.read(buffer, kBufferSize);
        }
        if (got < 0)
            throwOpenError(fileName, device.errorString());
        if (joiner)
            decodePiece(joiner->add(QByteArrayView(), true));
        decoder.finish();
    } catch (const TextDecodeError &e) {
        throwDecodeError(fileName, e);
    }
    splitter.finish();
}

// A vCard file without a mark that starts with two ASCII characters each
// paired with a zero byte is UTF-16: "42 00 45 00" little-endian,
// "00 42 00 45" big-endian.
TextEncoding unmarkedUtf16(QByteArrayView head)
{
    if (head.size() < 4)
        return TextEncoding::Ansi;
    const auto ascii
        = [](char c) { return static_cast<unsigned char>(c) >= 0x01 && static_cast<unsigned char>(c) <= 0x7F; };
    if (ascii(head[0]) && head[1] == 0 && ascii(head[2]) && head[3] == 0)
        return TextEncoding::Utf16LE;
    if (head[0] == 0 && ascii(head[1]) && head[2] == 0 && ascii(head[3]))
        return TextEncoding::Utf16BE;
    return TextEncoding::Ansi;
}

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throwOpenError(file.fileName(), file.errorString());
}

} // namespace

TextFileError::TextFileError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

TextEncoding DetectTextEncoding(QByteArrayView firstBytes)
{
    Signature mark {};
    if (byteOrderMark(firstBytes, mark))
        return mark.encoding;
    if (firstBytes.startsWith(QByteArrayView("+/v")))
        return TextEncoding::Utf7;
    return TextEncoding::Ansi;
}

TextEncoding DetectTextEncoding(const QString &path)
{
    QFile file(path);
    openForReading(file);
    return DetectTextEncoding(QByteArrayView(file.read(4)));
}

qint64 FileSizeOf(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

void AppendTextLines(QIODevice &device, TextEncoding encoding, LineList &lines, const QString &fileName, bool joinFolds)
{
    const qsizetype before = lines.size();
    try {
        appendDecoded(device, encoding, lines, fileName, joinFolds);
    } catch (...) {
        lines.truncate(before);
        throw;
    }
}

TextEncoding AppendTextLinesDetected(QIODevice &device, LineList &lines, const QString &fileName)
{
    const QByteArray head = device.peek(4);
    TextEncoding detected = DetectTextEncoding(QByteArrayView(head));
    if (detected == TextEncoding::Ansi)
        detected = unmarkedUtf16(head);
    if (detected != TextEncoding::Ansi) {
        AppendTextLines(device, detected, lines, fileName, true);
        return detected;
    }
    const qint64 start = device.pos();
    try {
        AppendTextLines(device, TextEncoding::Utf8, lines, fileName, true);
        return TextEncoding::Utf8;
    } catch (const TextFileError &) {
        if (!device.seek(start))
            throw;
        AppendTextLines(device, TextEncoding::Ansi, lines, fileName);
        return TextEncoding::Ansi;
    }
}

TextEncoding AppendTextLinesDetected(const QString &path, LineList &lines)
{
    QFile file(path);
    openForReading(file);
    return AppendTextLinesDetected(file, lines, path);
}

void ReadTextLines(const QString &path, TextEncoding encoding, LineList &lines)
{
    lines.clear();
    QFile file(path);
    openForReading(file);
    AppendTextLines(file, encoding, lines, path);
}

TextEncoding ReadTextLinesUtf8OrAnsi(const QString &path, LineList &lines)
{
    lines.clear();
    QFile file(path);
    openForReading(file);
    Signature mark {};
    const bool marked = byteOrderMark(QByteArrayView(file.peek(4)), mark);
    try {
        AppendTextLines(file, TextEncoding::Utf8, lines, path);
        return marked ? mark.encoding : TextEncoding::Utf8;
    } catch (const TextFileError &) {
        if (!file.seek(0))
            throw;
        AppendTextLines(file, TextEncoding::Ansi, lines, path);
        return TextEncoding::Ansi;
    }
}
