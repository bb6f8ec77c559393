#pragma once

// The import's quoted-printable decoding rule, for checking that encoded
// values read back as written. Used by tests and fuzz targets only.

#include <QByteArray>
#include <QString>

namespace qptest {

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

inline QString decodeValue(const QString &input)
{
    const bool hadEquals = input.contains(QLatin1Char('='));
    QString text = input;
    text.remove(QStringLiteral("=00"));
    text.replace(QStringLiteral("=0A"), QStringLiteral(" "), Qt::CaseInsensitive);
    if (!hadEquals)
        return text;

    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\t'))
        bytes.chop(1);

    QByteArray out;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] != '=') {
            out.append(bytes[i]);
            continue;
        }
        if (i + 1 >= n)
            break; // a final "=" is dropped
        const int hi = hexValue(bytes[i + 1]);
        const int lo = i + 2 < n ? hexValue(bytes[i + 2]) : -1;
        if (hi >= 0 && lo >= 0) {
            out.append(char(hi * 16 + lo));
            i += 2;
        } else if (hi >= 0) {
            out.append(char(hi));
            i += 1;
        } else {
            // Drop the "=" and up to two CR or LF right after it.
            int skipped = 0;
            while (skipped < 2 && i + 1 < n && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n')) {
                ++i;
                ++skipped;
            }
        }
    }
    return QString::fromUtf8(out);
}

// What a value without line breaks or NULs reads back as after encoding:
// the encoder's final trim drops the leading blanks of the first output
// line (at most 70, and never the last character, which is escaped when
// blank); later ones follow a soft break and stay. (A NUL does not come
// back: the decoder deletes every "=00".)
inline QString expectedRoundTrip(QString text)
{
    qsizetype blanks = 0;
    while (blanks < 70 && blanks + 1 < text.size() && (text[blanks] == u' ' || text[blanks] == u'\t'))
        ++blanks;
    text.remove(0, blanks);
    return text;
}

} // namespace qptest
