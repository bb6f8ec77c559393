/*
 * Reads values out of one-line tags and scrambles text to and from uppercase hex. Each UTF-8 byte
 * is XORed with the high byte of a 16-bit state. The state then advances on the scrambled byte, so
 * unscrambling replays the same states from its own input.
 */
#include "core/online/OnlineText.h"

#include <QByteArray>

namespace OnlineText {

namespace {

// The scrambler's state moves on by (state + scrambled byte) * M + A.
constexpr std::uint16_t kMultiplier = 40503;
constexpr std::uint16_t kAddend = 32587;

std::uint16_t nextState(std::uint16_t state, std::uint8_t scrambled)
{
    // Widening to 32 bits keeps the product unsigned, since it can exceed the range of int; only
    // its low 16 bits are kept.
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(state) + scrambled) * kMultiplier + kAddend);
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

QString ExtractTagValue(const QString &line, const QString &tag)
{
    const QString lower = tag.toLower();
    const QString open = u'<' + lower + u'>';
    const QString close = QStringLiteral("</") + lower + u'>';
    // The tag is lowercased but the line is not. For tag "Name", "<name>Bob</name>" gives "Bob"
    // and "<NAME>Bob</NAME>" gives an empty result, as does an empty value.
    if (line.size() < open.size() + close.size() || !line.startsWith(open) || !line.endsWith(close))
        return QString();
    return line.mid(open.size(), line.size() - open.size() - close.size());
}

QString ScrambleText(const QString &text, std::uint16_t key)
{
    const QByteArray plain = text.toUtf8();
    QByteArray scrambled;
    scrambled.reserve(plain.size());
    std::uint16_t state = key;
    for (const char b : plain) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(b) ^ (state >> 8));
        scrambled.append(static_cast<char>(c));
        state = nextState(state, c);
    }
    return QString::fromLatin1(scrambled.toHex()).toUpper();
}

QString UnscrambleText(const QString &text, std::uint16_t key)
{
    // hexDigit accepts only capitals, so lowercase hex is read through this copy.
    const QString upper = text.toUpper();
    QByteArray plain;
    plain.reserve(upper.size() / 2);
    std::uint16_t state = key;
    // An odd final digit is ignored; any non-hex pair empties the whole result.
    for (qsizetype i = 0; i + 1 < upper.size(); i += 2) {
        const int high = hexDigit(upper[i]);
        const int low = hexDigit(upper[i + 1]);
        if (high < 0 || low < 0)
            return QString();
        const auto c = static_cast<std::uint8_t>(high * 16 + low);
        plain.append(static_cast<char>(c ^ (state >> 8)));
        state = nextState(state, c);
    }
    return QString::fromUtf8(plain);
}

} // namespace OnlineText
