// The writer's notes and photos: a note's lines and its entry in each
// version, a photo's image type, head and folded Base64 block.
#include "core/text/TextLines.h"
#include "core/text/TextTrim.h"
#include "core/vcard/QuotedPrintable.h"
#include "core/vcard/VCardEscape.h"
#include "core/vcard/VCardWriter.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kQuotedPrintableNote = QStringLiteral("NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");

} // namespace

QStringList VCardWriter::NoteLines(const QString &notes)
{
    QStringList lines = SplitLines(notes);
    if (!lines.isEmpty() && TrimControl(lines.constLast()).isEmpty())
        lines.removeLast();
    return lines;
}

QStringView VCardWriter::NoteText(const QString &notes, bool &any)
{
    // The last line: from after the break before it to its end, or to the
    // final break (after which SplitLines sees no line).
    qsizetype end = notes.size();
    if (end > 0 && (notes[end - 1] == u'\n' || notes[end - 1] == u'\r')) {
        --end;
        if (end > 0 && notes[end] == u'\n' && notes[end - 1] == u'\r')
            --end;
    }
    qsizetype start = end;
    while (start > 0 && notes[start - 1] != u'\n' && notes[start - 1] != u'\r')
        --start;
    any = !notes.isEmpty();
    if (!TrimControl(QStringView(notes).sliced(start, end - start)).isEmpty())
        return QStringView(notes).first(end);
    // A blank last line goes, with the break before it.
    any = start > 0;
    qsizetype keep = start;
    if (keep > 0) {
        --keep;
        if (keep > 0 && notes[keep] == u'\n' && notes[keep - 1] == u'\r')
            --keep;
    }
    return QStringView(notes).first(keep);
}

QString VCardWriter::PhotoImageType(QStringView photo)
{
    QByteArray head;
    for (const QChar c : photo) {
        if (c.unicode() > 32)
            head.append(char(c.unicode() & 0x7F));
        if (head.size() == 12)
            break;
    }
    const QByteArray bytes = QByteArray::fromBase64(head);
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("PNG");
    if (bytes.startsWith("GIF8"))
        return QStringLiteral("GIF");
    return QStringLiteral("JPEG");
}

QString VCardWriter::PhotoPrefix(VCardVersion version, QStringView photo)
{
    const QString type = PhotoImageType(photo);
    switch (version) {
    case VCardVersion::V21:
        return QStringLiteral("PHOTO;ENCODING=BASE64;") + type + u':';
    case VCardVersion::V30:
        return QStringLiteral("PHOTO;ENCODING=b;TYPE=") + type + u':';
    case VCardVersion::None:
    case VCardVersion::V40:
        break;
    }
    return QStringLiteral("PHOTO:data:image/") + type.toLower() + QStringLiteral(";base64,");
}

QString VCardWriter::PhotoEntry(QStringView prefix, const QString &photo)
{
    // A blank last line is kept here, unlike the notes; the final trim
    // removes it anyway when it holds nothing but blanks.
    const QStringList lines = SplitLines(photo);
    QString entry;
    entry.reserve(photo.size() + prefix.size() + lines.size() * 3);
    entry += prefix;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && !lines[i].isEmpty())
            entry += QLatin1Char(' ');
        entry += lines[i];
        entry += kCrLf;
    }
    qsizetype end = entry.size();
    while (end > 0 && entry[end - 1].unicode() <= 32)
        --end;
    entry.truncate(end);
    return entry;
}

std::pair<QString, QString> VCardWriter::noteEntry(const QString &notes) const
{
    if (m_escape && !m_qp) {
        // Escaping writes every line break as "\n", so the note need not be
        // split into lines and joined again: one pass over it will do, and
        // a note with nothing to escape is handed on without a copy.
        bool any = false;
        const QStringView kept = NoteText(notes, any);
        if (!any)
            return {};
        if (kept.size() == notes.size() && !VCardEscape::needsEscape(kept))
            return {QStringLiteral("NOTE:"), notes};
        return {QStringLiteral("NOTE:"), VCardEscape::text(kept)};
    }
    const QStringList lines = NoteLines(notes);
    if (lines.isEmpty())
        return {};
    const QString text = lines.join(kCrLf);
    // Readers unfold continuation lines, so a line break is written as
    // "=0D=0A" inside one quoted-printable value; 2.1 has no other way to
    // hold one.
    const QString escaped = m_escape ? VCardEscape::text(text, true) : VCardEscape::doubledBackslashes(text);
    if (m_qp || lines.size() > 1)
        return {kQuotedPrintableNote, encodeQuotedPrintable(escaped)};
    return {QStringLiteral("NOTE:"), escaped};
}
