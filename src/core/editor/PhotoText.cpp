#include "core/editor/PhotoText.h"

#include <array>

namespace PhotoText {

namespace {

constexpr int kLineLength = 76;

// Base64 value of each ASCII character, -1 outside the alphabet.
constexpr std::array<signed char, 128> makeDecodeTable()
{
    std::array<signed char, 128> table {};
    for (auto &v : table)
        v = -1;
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[size_t(alphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr std::array<signed char, 128> kDecodeTable = makeDecodeTable();

// What follows the comma of a "data:<type>;base64," value; the text itself
// otherwise.
QStringView payloadOf(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return text;
    const qsizetype comma = trimmed.indexOf(u',');
    if (comma < 0 || !trimmed.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return text;
    return trimmed.mid(comma + 1);
}

} // namespace

QString Encode(const QByteArray &bytes)
{
    const QByteArray plain = bytes.toBase64();
    QString text;
    text.reserve(plain.size() + plain.size() / kLineLength * 2);
    for (qsizetype start = 0; start < plain.size(); start += kLineLength) {
        if (start > 0)
            text.append(QLatin1String("\r\n"));
        text.append(QLatin1String(plain.constData() + start, std::min<qsizetype>(kLineLength, plain.size() - start)));
    }
    return text;
}

QByteArray Decode(QStringView text)
{
    const QStringView payload = payloadOf(text);
    // Photos can be tens of megabytes: write through a pointer into a buffer
    // large enough for every character being in the alphabet.
    QByteArray bytes(payload.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *out = bytes.data();
    quint32 bits = 0;
    int bitCount = 0;
    const char16_t *const end = payload.utf16() + payload.size();
    for (const char16_t *p = payload.utf16(); p != end; ++p) {
        const char16_t u = *p;
        if (u >= 128 || kDecodeTable[u] < 0)
            continue;
        bits = (bits << 6) | quint32(kDecodeTable[u]);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            *out++ = char((bits >> bitCount) & 0xFF);
        }
    }
    // Left-over bits (fewer than eight) are the zero fill of the last group.
    bytes.truncate(out - bytes.constData());
    return bytes;
}

} // namespace PhotoText
