/*
 * Escapes text values for the vCard writer. One loop, appendEscaped, turns backslash, comma,
 * semicolon and line breaks into backslash pairs; text() and structured() build on it. needsEscape
 * checks for the same five characters without building a string, and oneLine and
 * doubledBackslashes each apply one rule of their own.
 */
#include "core/vcard/VCardEscape.h"

#include "core/vcard/VCardValues.h"

namespace VCardEscape {

namespace {

void appendEscaped(QString &out, QStringView value, bool keepLineBreaks = false)
{
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u',':
            out += QLatin1String("\\,");
            break;
        case u';':
            out += QLatin1String("\\;");
            break;
        case u'\r':
        case u'\n':
            if (keepLineBreaks) {
                out += c;
                break;
            }
            // A CR LF pair is one break: "a\r\nb" becomes "a\nb" with a single escape, not two.
            if (c == u'\r' && i + 1 < n && value[i + 1] == u'\n')
                ++i;
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
            break;
        }
    }
}

} // namespace

QString text(QStringView value, bool keepLineBreaks)
{
    QString out;
    out.reserve(value.size() + 8);
    appendEscaped(out, value, keepLineBreaks);
    return out;
}

bool needsEscape(QStringView value)
{
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
        case u',':
        case u';':
        case u'\r':
        case u'\n':
            return true;
        default:
            break;
        }
    }
    return false;
}

QString structured(QStringView value)
{
    QString out;
    out.reserve(value.size() + 8);
    qsizetype start = 0;
    // i runs up to size() itself, so the text after the last ";" is also escaped: "a;b,c" gives
    // "a;b\,c". An empty value gives one empty part and an empty result.
    for (qsizetype i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] != u';')
            continue;
        appendEscaped(out, value.mid(start, i - start));
        if (i < value.size())
            out += u';';
        start = i + 1;
    }
    return out;
}

QString oneLine(const QString &value)
{
    return LineBreaksToSpaces(value);
}

QString doubledBackslashes(const QString &value)
{
    // A value without a backslash is returned as it is.
    if (!value.contains(u'\\'))
        return value;
    QString out = value;
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return out;
}

} // namespace VCardEscape
