#include "core/vcard/QuotedPrintable.h"

#include "core/vcard/VCardValues.h"

#include <QByteArray>
#include <QStringView>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr int kSoftBreakAt = 70;

// Appends the encoding of the bytes followed by CR LF. `valueStart` is the
// first byte of the whole value.
void encodeLine(const char *begin, const char *end, const char *valueStart, QByteArray &out)
{
    int counter = 0;
    bool continued = false; // past a soft break
    for (const char *p = begin; p != end; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        const bool last = p + 1 == end;
        bool literal;
        if (b == ':')
            // Readers examine a soft-break continuation line on its own, so a
            // colon there would make the rest of the value read as a property.
            literal = !continued;
        else if (b >= 0x21 && b <= 0x7E && b != '=')
            literal = !(b == '.' && counter == 0); // a dot opening an output line is escaped
        else if (b == ' ' || b == '\t')
            // Blanks that end a line would be lost by readers, and one that
            // begins the value by the final trim; one opening a line past a
            // soft break would read as a fold to readers that unfold first.
            literal = !last && p != valueStart && counter != 0;
        else
            literal = false;

        if (literal) {
            out.append(char(b));
            counter += 1;
        } else {
            out.append('=');
            out.append(kHex[b >> 4]);
            out.append(kHex[b & 0x0F]);
            counter += 3;
        }
        // A soft break only where more of the line follows: a final "=" would
        // join the next property to this value.
        if (counter >= kSoftBreakAt && !last) {
            out.append("=\r\n", 3);
            counter = 0;
            continued = true;
        }
    }
    out.append("\r\n", 2);
}

} // namespace

QString encodeQuotedPrintable(const QString &str)
{
    if (str.isEmpty())
        return QString();
    // Every line break becomes CR LF and is encoded as "=0D=0A" like any
    // other byte: a literal break would end the value for every reader.
    const QByteArray bytes = LineBreaksToCrLf(str).toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3 + bytes.size() / 23 + 8);
    encodeLine(bytes.constData(), bytes.constData() + bytes.size(), bytes.constData(), out);

    qsizetype from = 0;
    qsizetype to = out.size();
    while (from < to && static_cast<unsigned char>(out[from]) <= 32)
        ++from;
    while (to > from && static_cast<unsigned char>(out[to - 1]) <= 32)
        --to;
    return QString::fromLatin1(out.constData() + from, to - from);
}

QString QuotedPrintableWrap(QStringView encoded)
{
    const auto isHex = [](QChar c) { return c.isDigit() || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); };
    QString out;
    out.reserve(encoded.size() + encoded.size() / 23 + 8);
    int counter = 0;
    bool continued = false;
    for (qsizetype i = 0; i < encoded.size();) {
        const QChar c = encoded[i];
        if (c == u'=' && i + 2 < encoded.size() && isHex(encoded[i + 1]) && isHex(encoded[i + 2])) {
            out += encoded.mid(i, 3);
            counter += 3;
            i += 3;
        } else if ((c == u':' && continued) || (c == u'.' && counter == 0)) {
            out += c == u':' ? QLatin1String("=3A") : QLatin1String("=2E");
            counter += 3;
            ++i;
        } else if ((c == u' ' || c == u'\t') && counter == 0 && continued) {
            out += c == u' ' ? QLatin1String("=20") : QLatin1String("=09");
            counter += 3;
            ++i;
        } else {
            out += c;
            counter += 1;
            ++i;
        }
        if (counter >= kSoftBreakAt && i < encoded.size()) {
            out += QLatin1String("=\r\n");
            counter = 0;
            continued = true;
        }
    }
    return out;
}
