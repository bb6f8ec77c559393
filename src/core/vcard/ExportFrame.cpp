#include "core/vcard/ExportFrame.h"

#include "core/vcard/GroupWriter.h"
#include "core/i18n/Translator.h"
#include "core/store/BookValues.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"
#include "core/text/AnsiCodePage.h"
#include "core/text/WriteAll.h"
#include "core/vcard/LineFolder.h"
#include "core/vcard/VCardWriter.h"

#include <QDir>
#include <QFileDevice>
#include <QSaveFile>

#include <memory>
#include <optional>

namespace {

// Text is encoded and handed to the device in pieces of about this many
// characters, so memory stays flat however many contacts are exported.
constexpr qsizetype kChunkChars = 1 << 18;

// Hands `text` on in slices of about kChunkChars, never between the
// halves of a surrogate pair, so a huge value is not encoded whole.
template <typename Put> bool putSlices(QStringView text, Put &&put)
{
    while (text.size() > kChunkChars) {
        qsizetype cut = kChunkChars;
        if (text[cut - 1].isHighSurrogate())
            --cut;
        if (!put(text.first(cut)))
            return false;
        text = text.sliced(cut);
    }
    return text.isEmpty() || put(text);
}

// The bytes of a text (or a piece of it) in the encoding.
QByteArray encodeView(QStringView text, ExportFormat::Encoding encoding);

QString writeError(const QString &name, const QString &reason)
{
    QString text = Translate(QStringLiteral("Cannot write the file %s.")).replace(QLatin1String("%s"), name);
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    return text;
}

} // namespace

ExportRows ExportRows::of(QList<ExportRow> rows)
{
    auto shared = std::make_shared<const QList<ExportRow>>(std::move(rows));
    return {[shared] { return shared->size(); }, [shared](qsizetype i) { return shared->at(i); }};
}

ExportFrame::ExportFrame(const ExportFormat &format, ContactReader &reader, int bookNo)
    : m_format(format), m_reader(reader), m_bookNo(bookNo)
{
}

QByteArray ExportFrame::ByteOrderMark(ExportFormat::Encoding encoding)
{
    switch (encoding) {
    case ExportFormat::Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF", 3);
    case ExportFormat::Encoding::Utf16LeBom:
        return QByteArray("\xFF\xFE", 2);
    case ExportFormat::Encoding::Utf8:
    case ExportFormat::Encoding::Ansi:
        break;
    }
    return QByteArray();
}

QByteArray ExportFrame::Encode(const QString &text, ExportFormat::Encoding encoding)
{
    return encodeView(text, encoding);
}

namespace {

QByteArray encodeView(QStringView text, ExportFormat::Encoding encoding)
{
    switch (encoding) {
    case ExportFormat::Encoding::Utf8:
    case ExportFormat::Encoding::Utf8Bom:
        return text.toUtf8();
    case ExportFormat::Encoding::Utf16LeBom: {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        char *dst = bytes.data();
        for (const QChar c : text) {
            *dst++ = char(c.unicode() & 0xFF);
            *dst++ = char(c.unicode() >> 8);
        }
        return bytes;
    }
    case ExportFormat::Encoding::Ansi:
        return AnsiCodePage::Current().encode(text.toString());
    }
    return QByteArray();
}

// vCard 3.0 and 4.0 lines are folded at 75 octets; 2.1 and CSV are not.
bool folds(const ExportFormat &format)
{
    const auto *vcard = dynamic_cast<const VCardWriter *>(&format);
    return vcard && vcard->version() != VCardVersion::V21;
}

} // namespace

ExportFrame::Result ExportFrame::Save(const QString &path, const ExportRows &rows) const
{
    return SaveThrough(path, [&](QIODevice &device, const QString &name) { return Write(device, name, rows); });
}

ExportFrame::Result ExportFrame::SaveThrough(const QString &path, const Writer &write)
{
    const QString name = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    // Never fall back to writing the target in place: a failure would leave
    // a half file where the earlier one was.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        Result r;
        r.error = WriteError(name, file.errorString());
        return r;
    }
    Result r = write(file, name);
    if (!r.error.isEmpty() || r.cancelled) {
        file.cancelWriting();
        r.written = false;
        return r;
    }
    if (!file.commit()) {
        r.written = false;
        r.error = WriteError(name, file.errorString());
    }
    return r;
}

QString ExportFrame::WriteError(const QString &name, const QString &reason)
{
    return writeError(name, reason);
}

ExportFrame::Result ExportFrame::Write(QIODevice &device, const QString &name, const ExportRows &rows) const
{
    Result r;
    const ExportFormat::Encoding encoding = m_format.encoding();
    auto put = [&](const QByteArray &bytes) {
        if (WriteAll(device, bytes))
            return true;
        r.error = writeError(name, device.errorString());
        return false;
    };
    // 3.0 and 4.0 lines are folded on the way out, in pieces, so a huge
    // value is neither copied whole nor encoded whole.
    const bool fold = folds(m_format);
    const auto putPiece = [&](QStringView piece) { return put(encodeView(piece, encoding)); };
    auto putText = [&](const QString &text) {
        return fold ? LineFolder::Fold(text, kChunkChars, putPiece) : putSlices(text, putPiece);
    };

    // A huge entry goes out on its own, after what came before it, so it
    // is never copied into the buffer.
    const ExportFormat::Spill spill = [&](QString &out, QStringView head, QStringView tail) {
        if (!putText(out))
            return false;
        out.resize(0);
        if (fold)
            return LineFolder::FoldEntry(head, tail, kChunkChars, putPiece);
        return putSlices(head, putPiece) && putSlices(tail, putPiece) && putPiece(u"\r\n");
    };

    if (!put(ByteOrderMark(encoding)))
        return r;
    QString buffer;
    buffer.reserve(kChunkChars + kChunkChars / 4);
    m_format.AppendHeader(buffer);

    // A list of more than one batch is served by one pass over the book;
    // a few rows are read one contact at a time.
    std::optional<BookValues> book;
    if (rows.count() > kBatchRows)
        book.emplace(m_reader, m_bookNo);

    // The list length is asked again before every row. Within a batch
    // nothing else runs, so it can only change between batches.
    qsizetype i = 0;
    std::vector<int> written;
    while (i < rows.count()) {
        {
            ContactReader::Batch batch(m_reader.database());
            for (int n = 0; n < kBatchRows && i < rows.count(); ++n, ++i) {
                const ExportRow row = rows.at(i);
                m_format.AppendContact(buffer, row.fullName,
                    book ? book->Read(row.contactNo) : m_reader.Read(m_bookNo, row.contactNo), spill);
                if (!r.error.isEmpty())
                    return r;
                ++r.contacts;
                written.push_back(row.contactNo);
            }
        }
        if (buffer.size() >= kChunkChars) {
            if (!putText(buffer))
                return r;
            buffer.resize(0);
        }
        if (m_progress && !m_progress(int(i), int(rows.count()))) {
            r.cancelled = true;
            return r;
        }
    }
    if (!appendGroupCards(buffer, written, r, name))
        return r;
    if (!putText(buffer))
        return r;
    // Buffered files (standard output among them) report a failed write
    // only when flushed.
    if (auto *file = qobject_cast<QFileDevice *>(&device); file && !file->flush()) {
        r.error = writeError(name, file->errorString());
        return r;
    }
    r.written = true;
    return r;
}

bool ExportFrame::appendGroupCards(
    QString &buffer, const std::vector<int> &written, Result &r, const QString &name) const
{
    // Groups travel in CSV as a column of each contact; a vCard file also
    // holds the group cards.
    const auto *vcard = dynamic_cast<const VCardWriter *>(&m_format);
    if (!vcard)
        return true;
    try {
        ContactReader::Batch batch(m_reader.database());
        buffer += GroupWriter::Cards(m_reader.database(), m_bookNo, written, vcard->version());
    } catch (const DatabaseError &e) {
        r.error = writeError(name, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
