/*
 * Writes the listed contacts as a JSON array. Write walks the list rows in batches of
 * ExportFrame::kBatchRows and builds each object with AppendContact and AppendString into one text
 * buffer. The buffer is written as UTF-8 whenever it has grown past a chunk size. Save runs Write
 * through ExportFrame::SaveThrough. A DatabaseError or a failed write becomes the result's error,
 * and the progress callback may cancel between batches.
 */
#include "core/cli/JsonExport.h"

#include "core/vcard/CategoryLines.h"
#include "core/i18n/Translator.h"
#include "core/list/ContactList.h"
#include "core/store/BookValues.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"
#include "core/text/WriteAll.h"

#include <QFileDevice>

namespace {

// 1 << 18 is 262144 UTF-16 units. The buffer reserves a quarter more (327680) because a whole
// batch is appended before the size is checked.
constexpr qsizetype kChunkChars = 1 << 18;
const QString kLineEnd = QStringLiteral("\r\n");

QString writeError(const QString &name, const QString &reason)
{
    return ExportFrame::WriteError(name, reason);
}

void appendHex4(QString &out, char16_t unit)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += QLatin1String("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QLatin1Char(digits[(unit >> shift) & 0xF]);
}

} // namespace

JsonExport::JsonExport(ContactReader &reader, int bookNo, const ContactList &list)
    : m_reader(reader), m_bookNo(bookNo), m_list(list)
{
}

void JsonExport::AppendString(QString &out, QStringView text)
{
    out += QLatin1Char('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            appendHex4(out, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(c)) {
            appendHex4(out, c);
        } else {
            out += text[i];
        }
    }
    out += QLatin1Char('"');
}

void JsonExport::AppendContact(
    QString &out, int contactNo, const QString &fullName, const QString &fullName2, const ContactRows &rows)
{
    out += QLatin1String("{\"ContactNo\": ");
    out += QString::number(contactNo);
    out += QLatin1String(", \"FullName\": ");
    AppendString(out, fullName);
    out += QLatin1String(", \"FullName2\": ");
    AppendString(out, fullName2);
    out += QLatin1String(", \"Values\": {");
    bool first = true;
    // The lines the values were read from say how the card was written,
    // not what the contact holds: they stay out of the data.
    static const int kSources = InfoTypes::kSourceLines;
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        const auto &value = rows.values[size_t(i)];
        // Only values missing from the rows are skipped; a present empty text is written as "".
        // The source lines are skipped whatever they hold.
        if (!value || i == kSources)
            continue;
        if (!first)
            out += QLatin1String(", ");
        first = false;
        AppendString(out, InfoTypes::all()[size_t(i)]);
        out += QLatin1String(": ");
        AppendString(out, *value);
    }
    out += QLatin1String("}, \"Groups\": [");
    // The index is looked up once, on the first call. The groups are read from the OtherProperties
    // value, and a contact without that value gets [].
    static const int kKept = InfoTypes::indexOf(QStringLiteral("OtherProperties"));
    const auto &kept = rows.values[size_t(kKept)];
    const QStringList groups = kept ? CategoryLines::Names(*kept) : QStringList();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0)
            out += QLatin1String(", ");
        AppendString(out, groups[g]);
    }
    out += QLatin1String("]}");
}

ExportFrame::Result JsonExport::Save(const QString &path) const
{
    return ExportFrame::SaveThrough(
        path, [this](QIODevice &device, const QString &name) { return Write(device, name); });
}

ExportFrame::Result JsonExport::Write(QIODevice &device, const QString &name) const
{
    ExportFrame::Result r;
    auto put = [&](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        if (WriteAll(device, bytes))
            return true;
        r.error = writeError(name, device.errorString());
        return false;
    };

    const auto &rows = m_list.ListRows;
    QString buffer;
    buffer.reserve(kChunkChars + kChunkChars / 4);
    buffer += QLatin1Char('[');
    size_t i = 0;
    try {
        // The book reader is made inside the try, so a DatabaseError while opening it is reported
        // like one while reading.
        BookValues book(m_reader, m_bookNo);
        while (i < rows.size()) {
            {
                // The batch ends with this inner block, before the buffer is written or progress
                // is reported.
                ContactReader::Batch batch(m_reader.database());
                for (int n = 0; n < ExportFrame::kBatchRows && i < rows.size(); ++n, ++i) {
                    const ListRow &row = rows[i];
                    const int contactNo = m_list.ContactNoAt(i);
                    // A comma goes before every row but the first, then CR LF, so one contact sits
                    // on each line. Two rows give "[\r\n{…},\r\n{…}\r\n]\r\n".
                    if (i > 0)
                        buffer += QLatin1Char(',');
                    buffer += kLineEnd;
                    AppendContact(buffer, contactNo, row.fullName, row.lastNameFirst(), book.ReadRows(contactNo));
                    ++r.contacts;
                }
            }
            // The buffer is written only between batches, so one write may exceed kChunkChars.
            if (buffer.size() >= kChunkChars) {
                if (!put(buffer))
                    return r;
                buffer.resize(0);
            }
            // The callback gets rows done and the total, and a false return cancels. The result
            // then has written left false, though chunks already put on the device stay there.
            if (m_progress && !m_progress(int(i), int(rows.size()))) {
                r.cancelled = true;
                return r;
            }
        }
    } catch (const DatabaseError &e) {
        r.error = writeError(name, QString::fromUtf8(e.what()));
        return r;
    }
    // An empty list gives "[]\r\n".
    if (!rows.empty())
        buffer += kLineEnd;
    buffer += QLatin1Char(']') + kLineEnd;
    if (!put(buffer))
        return r;
    // Only file devices are flushed here; for other devices the earlier writes are the last step.
    if (auto *file = qobject_cast<QFileDevice *>(&device); file && !file->flush()) {
        r.error = writeError(name, file->errorString());
        return r;
    }
    r.written = true;
    return r;
}
