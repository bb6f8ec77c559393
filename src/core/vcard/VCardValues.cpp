/*
 * Turns raw vCard value text into field text. Quoted-printable escapes become bytes, which are
 * read as UTF-8 when valid, otherwise in the declared CHARSET, and otherwise in the ANSI code
 * page. 8-bit values read in the ANSI page are recoded in their CHARSET, and the file also trims,
 * converts line breaks and unescapes backslashes. The decoders report the decoding they took
 * through an optional `fallback` string, which is set only when the bytes were not UTF-8.
 */
#include "core/vcard/VCardValues.h"

#include "core/text/AnsiCodePage.h"
#include "core/vcard/TextDecoder.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Code points up to U+0020 (the controls and space) count as blank for IsBlank.
bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Deletes every "=00", then (unless `keepLineFeeds`) turns every "=0A" /
// "=0a" into a space; each a single left-to-right pass whose output is not
// scanned again.
QString dropEncodedBreaks(QStringView text, bool keepLineFeeds)
{
    QString deleted;
    deleted.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The three characters must all be present: "a=00b" gives "ab", but a final "=0" is kept.
        if (text[i] == u'=' && i + 2 < text.size() && text[i + 1] == u'0' && text[i + 2] == u'0') {
            i += 2;
            continue;
        }
        deleted.append(text[i]);
    }
    if (keepLineFeeds)
        return deleted;
    QString out;
    out.reserve(deleted.size());
    for (qsizetype i = 0; i < deleted.size(); ++i) {
        // Works on the text with "=00" already removed: "x=0Ay" gives "x y".
        if (deleted[i] == u'=' && i + 2 < deleted.size() && deleted[i + 1] == u'0'
            && (deleted[i + 2] == u'A' || deleted[i + 2] == u'a')) {
            out.append(u' ');
            i += 2;
            continue;
        }
        out.append(deleted[i]);
    }
    return out;
}

// One byte per character, with anything above U+00FF becoming '?', so escapes and 8-bit characters
// both survive as bytes.
QByteArray latin1Bytes(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *dst = bytes.data();
    for (const QChar c : text)
        *dst++ = c.unicode() <= 0xFF ? char(c.unicode()) : '?';
    return bytes;
}

QByteArray decodeEscapes(const QByteArray &in)
{
    qsizetype n = in.size();
    // Trailing spaces and tabs are ignored before decoding.
    while (n > 0 && (in[n - 1] == ' ' || in[n - 1] == '\t'))
        --n;
    QByteArray out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const char c = in[i];
        if (c != '=') {
            out.append(c);
            ++i;
            continue;
        }
        const int high = i + 1 < n ? hexValue(in[i + 1]) : -1;
        const int low = i + 2 < n ? hexValue(in[i + 2]) : -1;
        // "=C3=A9" gives the bytes C3 A9. With only one hex digit the digit alone is the byte:
        // "=Ax" gives 0x0A and then 'x'.
        if (high >= 0 && low >= 0) {
            out.append(char(high << 4 | low));
            i += 3;
        } else if (high >= 0) {
            out.append(char(high));
            i += 2;
        } else {
            // A soft break or a stray "=": drop it with up to two CR/LF.
            ++i;
            for (int k = 0; k < 2 && i < n && (in[i] == '\r' || in[i] == '\n'); ++k)
                ++i;
        }
    }
    return out;
}

// Bytes that are not UTF-8, in the named charset when it knows them, and
// otherwise in the ANSI code page. `used` names the decoding taken.
QString decodeInCharset(const QByteArray &bytes, QStringView charset, QString &used)
{
    // Both callers come here only when the bytes are not valid UTF-8, so a declared UTF-8, or no
    // charset, goes straight to the ANSI page and `used` stays "ANSI".
    const QString name = charset.trimmed().toString().toUpper();
    const AnsiCodePage &ansi = AnsiCodePage::Current();
    used = QStringLiteral("ANSI");
    if (name.isEmpty() || name == u"UTF-8" || name == u"UTF8")
        return ansi.decode(bytes);
    if (name == u"WINDOWS-1252" || name == u"CP1252") {
        used = QStringLiteral("CHARSET=") + name;
        return AnsiCodePage::ForNumber(1252).decode(bytes);
    }
    // Any other name goes to QStringDecoder. An unknown name, a decoding error or an empty result
    // falls back to the ANSI page and leaves `used` as "ANSI".
    QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return ansi.decode(bytes);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.isEmpty())
        return ansi.decode(bytes);
    used = QStringLiteral("CHARSET=") + name;
    return text;
}

} // namespace

bool IsBlank(QStringView text)
{
    for (const QChar c : text) {
        if (!isTrimmed(c))
            return false;
    }
    return true;
}

QString SemicolonsToSpaces(QString text)
{
    text.replace(u';', u' ');
    return text;
}

namespace {

QStringView trimmedOfEquals(QStringView text)
{
    QStringView v = TrimControl(text);
    // Each leading "=" is removed and the rest trimmed again, so "==x" gives "x".
    while (v.startsWith(u'='))
        v = TrimControl(v.mid(1));
    return v;
}

} // namespace

QString CleanImportedValue(const QString &text)
{
    const QStringView v = trimmedOfEquals(text);
    // Checking the size shows that nothing was trimmed.
    if (v.size() == text.size() && !v.contains(QLatin1String("  ")))
        return text; // unchanged: share it rather than copy a large value
    return CleanImportedValue(v);
}

QString CleanImportedValue(QStringView text)
{
    if (text.isEmpty())
        return QString();
    const QStringView v = trimmedOfEquals(text);
    if (!v.contains(QLatin1String("  ")))
        return v.toString();
    QString out;
    out.reserve(v.size());
    // Only runs of U+0020 collapse, so "a   b" gives "a b"; tabs are kept.
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == u' ' && !out.isEmpty() && out.back() == u' ')
            continue;
        out.append(v[i]);
    }
    return out;
}

namespace {

// The UTF-8 bytes of one value: a leading U+FEFF belongs to the value
// here, it is no byte order mark.
QString valueFromUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QString decodeQuotedPrintable(QStringView text, QStringView charset, bool keepLineFeeds, QString *fallback)
{
    // Text without "=" is returned as is, and `fallback` is not touched.
    if (!text.contains(u'='))
        return text.toString();
    // Encoded breaks are removed first, while the text is still characters; the escapes are then
    // decoded over the Latin-1 bytes.
    const QByteArray bytes = decodeEscapes(latin1Bytes(dropEncodedBreaks(text, keepLineFeeds)));
    if (IsValidUtf8(bytes))
        return valueFromUtf8(bytes);
    QString used;
    QString decoded = decodeInCharset(bytes, charset, used);
    if (fallback)
        *fallback = used;
    return decoded;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

QString DecodeInDeclaredCharset(const QString &text, QStringView charset, QString *fallback)
{
    const QStringView name = charset.trimmed();
    // No charset, or a declared UTF-8, leaves the value as read, and so does all-ASCII text.
    if (name.isEmpty() || name.compare(u"UTF-8", Qt::CaseInsensitive) == 0
        || name.compare(u"UTF8", Qt::CaseInsensitive) == 0)
        return text;
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    // The file was read in the ANSI code page only when its bytes were no
    // UTF-8; then the page gives the value's bytes back unchanged.
    const AnsiCodePage &ansi = AnsiCodePage::Current();
    const QByteArray bytes = ansi.encode(text);
    if (ansi.decode(bytes) != text)
        return text;
    if (IsValidUtf8(bytes))
        return valueFromUtf8(bytes);
    QString used;
    const QString decoded = decodeInCharset(bytes, name, used);
    // `fallback` is set only when the declared charset was used, not for the ANSI page.
    if (fallback && used != QLatin1String("ANSI"))
        *fallback = used;
    return decoded;
}

QString DecodeQuotedPrintableValue(QStringView text, QStringView charset, QString *fallback)
{
    // Here "=0A" becomes a space; DecodeQuotedPrintableNote keeps it as a line feed.
    return decodeQuotedPrintable(text, charset, false, fallback);
}

QString DecodeQuotedPrintableNote(QStringView text, QStringView charset, QString *fallback)
{
    return decodeQuotedPrintable(text, charset, true, fallback);
}

QString LineBreaksToSpaces(QString text)
{
    if (!hasLineBreak(text))
        return text;
    // CR LF is replaced first, so the pair becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString LineBreaksToCrLf(QString text)
{
    if (!hasLineBreak(text))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            out.append(c);
            continue;
        }
        // CR LF, a lone CR and a lone LF each become CR LF: "a\n\rb" gives "a\r\n\r\nb".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out.append(QLatin1String("\r\n"));
    }
    return out;
}

QString LineBreaksToEscapes(QString text)
{
    if (!hasLineBreak(text))
        return text;
    // CR LF goes first so that it becomes a single "\n" escape.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(u'\r', QLatin1String("\\n"));
    text.replace(u'\n', QLatin1String("\\n"));
    return text;
}

namespace {

// Reads the pairs of `text` left to right; `replace` gives the text of a
// pair (its second character) or nullopt to keep the pair as written.
template <typename Replace> QString unescape(const QString &text, Replace replace)
{
    if (!text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A backslash that ends the text is kept as it is.
        if (c != u'\\' || i + 1 == n) {
            out.append(c);
            continue;
        }
        const QChar next = text[++i];
        if (!replace(next, out)) {
            out.append(c);
            out.append(next);
        }
    }
    return out;
}

} // namespace

QString UnescapeText(const QString &text, QStringView lineBreak, bool colons)
{
    return unescape(text, [lineBreak, colons](QChar next, QString &out) {
        switch (next.unicode()) {
        case u':':
            // With `colons` false, "\:" and any unknown pair stay as written: "\x" stays "\x".
            if (!colons)
                return false;
            out.append(next);
            return true;
        case u'\\':
        case u',':
        case u';':
            out.append(next);
            return true;
        case u'n':
        case u'N':
            // "\n" or "\N" becomes whatever line-break text the caller passes.
            out.append(lineBreak);
            return true;
        default:
            // 3.0 and 4.0 readers take "\x" as x ("\"" as Google and
            // Apple write it); 2.1 has no such escape.
            if (!colons)
                return false;
            out.append(next);
            return true;
        }
    });
}

QString UnescapeAddress(const QString &text, bool colons)
{
    return unescape(text, [colons](QChar next, QString &out) {
        switch (next.unicode()) {
        case u':':
            if (!colons)
                return false;
            out.append(next);
            return true;
        case u'\\':
            out.append(next);
            return true;
        case u',':
        case u';':
            // A part cannot hold ";" in the stored form: that is the
            // separator of the seven parts.
            out.append(u',');
            return true;
        case u'n':
        case u'N':
            // Inside an address a line-break escape becomes a space, so no part holds a break.
            out.append(u' ');
            return true;
        default:
            if (!colons)
                return false;
            out.append(next);
            return true;
        }
    });
}

QString PhotoFromDataUri(const QString &value)
{
    // Only a data URI whose head ends in ";base64" is cut. "data:image/jpeg;base64,AAA" gives
    // "AAA". Any other value is returned untrimmed, exactly as passed in.
    const QStringView v = QStringView(value).trimmed();
    if (!v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return value;
    const qsizetype comma = v.indexOf(u',');
    if (comma < 0)
        return value;
    const QStringView meta = v.first(comma);
    if (!meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return value;
    return v.sliced(comma + 1).toString();
}
