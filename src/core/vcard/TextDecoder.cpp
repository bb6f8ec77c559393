/*
 * Strict, streaming decoders from bytes to UTF-16 for each TextEncoding, plus a check that a whole
 * buffer is valid UTF-8. TextDecoder::decode dispatches on the encoding and then adds the piece's
 * size to m_consumed, so error offsets count from the start of the whole input. A character cut
 * off at the end of a piece is parked in m_pending (or m_highSurrogate for UTF-16) and completed
 * by the next decode call. finish must be called once after the last piece to report anything
 * still open. Invalid input throws TextDecodeError through fail.
 */
#include "core/vcard/TextDecoder.h"

#include <QByteArray>

namespace {

// Length of the UTF-8 sequence that `lead` starts, 0 for a byte that
// cannot start one.
int utf8Length(unsigned char lead)
{
    // For example, 0xC3 gives 2 and 0xE2 gives 3; 0x80 to 0xC1 (continuation bytes and leads that
    // could only start overlong forms) and 0xF5 and up give 0.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether `byte` may stand at position `index` (1..3) of a sequence that
// starts with `lead`. The narrowed second-byte ranges shut out overlong
// forms, surrogates and values above U+10FFFF.
bool utf8Continues(unsigned char lead, int index, unsigned char byte)
{
    // Only the byte right after the lead is narrowed. For example, after 0xE0 it must be at least
    // 0xA0, so E0 80 80, an overlong form of U+0000, is rejected.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (index == 1) {
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
        else if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    return byte >= low && byte <= high;
}

// Assumes an already checked sequence of length 2, 3 or 4; any other length is read as 4. For
// example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t utf8Value(const unsigned char *s, int length)
{
    switch (length) {
    case 2:
        return char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    case 3:
        return char32_t(s[0] & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
    default:
        return char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6 | (s[3] & 0x3F);
    }
}

void appendCodePoint(char32_t cp, std::u16string &out)
{
    // A code point above U+FFFF becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
    // gives 0xD83D and 0xDE00.
    if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    } else {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    }
}

// '=' and every byte outside the alphabet give -1, which ends a UTF-7 base64 run.
int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

QString TextEncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case TextEncoding::Utf7:
        return QStringLiteral("UTF-7");
    case TextEncoding::Utf32LE:
        return QStringLiteral("UTF-32LE");
    case TextEncoding::Utf32BE:
        return QStringLiteral("UTF-32BE");
    case TextEncoding::Ansi:
        break;
    }
    // Ansi has no fixed name, so the current code page supplies it.
    return AnsiCodePage::Current().name();
}

// The message names the encoding and the offset, e.g. "invalid UTF-8 data at byte 12".
TextDecodeError::TextDecodeError(TextEncoding encoding, qint64 offset)
    : std::runtime_error(
        "invalid " + TextEncodingName(encoding).toStdString() + " data at byte " + std::to_string(offset)),
      m_encoding(encoding),
      m_offset(offset)
{
}

bool IsValidUtf8(QByteArrayView bytes)
{
    // Checks a complete buffer, so a sequence cut off by its end makes the result false.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8Length(lead);
        if (length == 0 || i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            if (!utf8Continues(lead, k, p[i + k]))
                return false;
        }
        i += length;
    }
    return true;
}

void TextDecoder::decode(QByteArrayView bytes, std::u16string &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    switch (m_encoding) {
    case TextEncoding::Utf8:
        decodeUtf8(p, n, out);
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        decodeUtf16(p, n, out);
        break;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
        decodeUtf32(p, n, out);
        break;
    case TextEncoding::Utf7:
        decodeUtf7(p, n, out);
        break;
    case TextEncoding::Ansi:
        decodeAnsi(p, n, out);
        break;
    }
    // Advanced only after decoding, so inside a decoder m_consumed is the offset of the piece's
    // first byte.
    m_consumed += n;
}

void TextDecoder::finish()
{
    // Both checks report m_pendingOffset, the first byte of the open character; with nothing open,
    // finish does nothing.
    if (m_pendingCount > 0)
        fail(m_pendingOffset);
    if (m_highSurrogate != 0)
        fail(m_pendingOffset);
}

void TextDecoder::fail(qint64 offset) const
{
    throw TextDecodeError(m_encoding, offset);
}

void TextDecoder::decodeUtf8(const unsigned char *p, qsizetype n, std::u16string &out)
{
    qsizetype i = 0;
    // Finish a character begun in the previous piece.
    while (m_pendingCount > 0 && i < n) {
        const int length = utf8Length(m_pending[0]);
        if (!utf8Continues(m_pending[0], m_pendingCount, p[i]))
            fail(m_consumed + i);
        m_pending[m_pendingCount++] = p[i++];
        if (m_pendingCount == length) {
            appendCodePoint(utf8Value(m_pending, length), out);
            m_pendingCount = 0;
        }
    }
    while (i < n) {
        // Runs of ASCII are the common case: copy them without the checks.
        qsizetype run = i;
        // Bytes below 0x80 are written straight out as UTF-16 units after a single resize.
        while (run < n && p[run] < 0x80)
            ++run;
        if (run > i) {
            const size_t base = out.size();
            out.resize(base + size_t(run - i));
            char16_t *dst = out.data() + base;
            for (qsizetype k = i; k < run; ++k)
                *dst++ = p[k];
            i = run;
            if (i == n)
                break;
        }
        const unsigned char lead = p[i];
        const int length = utf8Length(lead);
        if (length == 0)
            fail(m_consumed + i);
        // Only the bytes present in this piece are checked. A sequence cut off by the piece's end
        // is parked with its offset, and the decoder returns because nothing follows it here.
        const qsizetype available = std::min<qsizetype>(length, n - i);
        for (int k = 1; k < available; ++k) {
            if (!utf8Continues(lead, k, p[i + k]))
                fail(m_consumed + i + k);
        }
        if (available < length) {
            m_pendingOffset = m_consumed + i;
            m_pendingCount = int(available);
            for (int k = 0; k < available; ++k)
                m_pending[k] = p[i + k];
            return;
        }
        appendCodePoint(utf8Value(p + i, length), out);
        i += length;
    }
}

void TextDecoder::emitUtf16Unit(char16_t unit, qint64 offset, std::u16string &out)
{
    // A high unit is held rather than written until a low unit follows. A lone low unit, or a high
    // unit followed by anything but a low one, throws.
    if (m_highSurrogate != 0) {
        if (!isLowSurrogate(unit))
            fail(m_pendingOffset);
        out.push_back(m_highSurrogate);
        out.push_back(unit);
        m_highSurrogate = 0;
    } else if (isHighSurrogate(unit)) {
        m_highSurrogate = unit;
        m_pendingOffset = offset;
    } else if (isLowSurrogate(unit)) {
        fail(offset);
    } else {
        out.push_back(unit);
    }
}

void TextDecoder::decodeUtf16(const unsigned char *p, qsizetype n, std::u16string &out)
{
    const bool little = m_encoding == TextEncoding::Utf16LE;
    auto unitAt
        = [little](unsigned char a, unsigned char b) { return little ? char16_t(a | b << 8) : char16_t(a << 8 | b); };
    qsizetype i = 0;
    // A single byte left from the last piece joins this piece's first byte; its offset, m_consumed
    // - 1, is the last byte of the previous piece.
    if (m_pendingCount == 1 && n > 0) {
        emitUtf16Unit(unitAt(m_pending[0], p[0]), m_consumed - 1, out);
        m_pendingCount = 0;
        i = 1;
    }
    out.reserve(out.size() + size_t(n / 2));
    for (; i + 1 < n; i += 2)
        emitUtf16Unit(unitAt(p[i], p[i + 1]), m_consumed + i, out);
    // An odd trailing byte is held. A held high surrogate keeps its own offset, so finish reports
    // the surrogate rather than the stray byte.
    if (i < n) {
        m_pending[0] = p[i];
        m_pendingCount = 1;
        if (m_highSurrogate == 0)
            m_pendingOffset = m_consumed + i;
    }
}

void TextDecoder::decodeUtf32(const unsigned char *p, qsizetype n, std::u16string &out)
{
    const bool little = m_encoding == TextEncoding::Utf32LE;
    // Every byte passes through m_pending, so 4-byte units split at any point join up; the offset
    // recorded is the first byte of each unit.
    for (qsizetype i = 0; i < n; ++i) {
        if (m_pendingCount == 0)
            m_pendingOffset = m_consumed + i;
        m_pending[m_pendingCount++] = p[i];
        if (m_pendingCount < 4)
            continue;
        m_pendingCount = 0;
        const unsigned char *s = m_pending;
        const char32_t cp = little ? char32_t(s[0]) | char32_t(s[1]) << 8 | char32_t(s[2]) << 16 | char32_t(s[3]) << 24
                                   : char32_t(s[3]) | char32_t(s[2]) << 8 | char32_t(s[1]) << 16 | char32_t(s[0]) << 24;
        // Rejects values above U+10FFFF and values in the surrogate range D800 to DFFF.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail(m_pendingOffset);
        appendCodePoint(cp, out);
    }
}

void TextDecoder::decodeUtf7(const unsigned char *p, qsizetype n, std::u16string &out)
{
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (m_inBase64) {
            const int value = base64Value(c);
            if (value >= 0) {
                // At most 15 unread bits plus 6 new ones are held, so 24 bits are enough. Whenever
                // 16 bits are ready, the top 16 form one unit; for example, three base64
                // characters give 18 bits, that is one unit with 2 bits left over.
                m_bits = (m_bits << 6 | std::uint32_t(value)) & 0xFFFFFF;
                m_bitCount += 6;
                if (m_bitCount >= 16) {
                    m_bitCount -= 16;
                    out.push_back(char16_t(m_bits >> m_bitCount));
                    m_runEmpty = false;
                }
                continue;
            }
            // The run ends; a "-" closing it is absorbed, anything else is
            // read as a character of its own. Leftover bits are padding.
            m_inBase64 = false;
            if (c == '-') {
                // A '-' that closes a run which produced nothing gives '+'; after a run that
                // produced text, the '-' is simply dropped.
                if (m_runEmpty)
                    out.push_back(u'+');
                continue;
            }
        }
        // A non-base64 byte that ended a run also arrives here, so a '+' directly after a run
        // opens a new run. Bytes of 0x80 and up always throw, and every other byte is copied as it
        // is.
        if (c == '+') {
            m_inBase64 = true;
            m_runEmpty = true;
            m_bits = 0;
            m_bitCount = 0;
        } else if (c >= 0x80) {
            fail(m_consumed + i);
        } else {
            out.push_back(c);
        }
    }
}

void TextDecoder::decodeAnsi(const unsigned char *p, qsizetype n, std::u16string &out)
{
    // The code page decoder is made on the first Ansi piece and reused for every later piece.
    if (!m_ansi)
        m_ansi = std::make_unique<AnsiCodePage::StreamDecoder>(AnsiCodePage::Current());
    m_ansi->decode(reinterpret_cast<const char *>(p), n, out);
}
