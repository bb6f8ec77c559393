#pragma once

#include "core/vcard/ExportFormat.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class ContactReader;
class QIODevice;

// One row of the contact list as the export sees it.
struct ExportRow {
    QString fullName; // the list's display name (fullName)
    int contactNo = 0;
};

// The list rows in list order, read one at a time. count() is asked again
// before every row, so a list that changes during the export only changes
// which and how many rows are visited.
struct ExportRows {
    std::function<qsizetype()> count;
    std::function<ExportRow(qsizetype index)> at;

    // A fixed list of rows (shared, not copied per call).
    static ExportRows of(QList<ExportRow> rows);
};

// The walk shared by the vCard and CSV exports: the format's header, each
// listed contact's text with its values read from the book, and the file
// written in one step in the format's encoding, every line ending in CR LF.
//
// Rows are taken in batches of up to kBatchRows, each batch read inside one
// read transaction; the progress callback runs between batches, so it may
// process window events (which may change the list or the store) without
// ever meeting an open transaction.
class ExportFrame {
public:
    static constexpr int kBatchRows = 64;

    // Called after each batch with the rows done and the current list
    // length; returning false cancels the export.
    using Progress = std::function<bool(int done, int total)>;

    struct Result {
        bool written = false; // the file is in place
        bool cancelled = false; // the progress callback stopped it; nothing was written
        QString error; // why it was not written, translated, with the file name
        int contacts = 0; // rows exported
    };

    ExportFrame(const ExportFormat &format, ContactReader &reader, int bookNo);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Writes the file through QSaveFile: on any failure, or a cancel, an
    // earlier file at that path stays untouched.
    Result Save(const QString &path, const ExportRows &rows) const;
    // Writes to an open device (for example standard output); name is used
    // in the error text.
    Result Write(QIODevice &device, const QString &name, const ExportRows &rows) const;

    // The encoded bytes of a text in the format's encoding, without mark.
    // Runs `write` on a QSaveFile at `path` and commits it only when the
    // writer succeeded, so an earlier file survives every failure. `write`
    // gets the device and the file's name for messages.
    using Writer = std::function<Result(QIODevice &device, const QString &name)>;
    static Result SaveThrough(const QString &path, const Writer &write);
    // The translated "cannot write" message naming a file, with the reason.
    static QString WriteError(const QString &name, const QString &reason);

    static QByteArray Encode(const QString &text, ExportFormat::Encoding encoding);
    static QByteArray ByteOrderMark(ExportFormat::Encoding encoding);

private:
    // Adds the book's group cards after the contacts of a vCard export.
    bool appendGroupCards(QString &buffer, const std::vector<int> &written, Result &r, const QString &name) const;

    const ExportFormat &m_format;
    ContactReader &m_reader;
    int m_bookNo;
    Progress m_progress;
};
