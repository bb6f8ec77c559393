#pragma once

#include "core/store/ContactReader.h"
#include "core/vcard/ExportFrame.h"

#include <QString>
#include <QStringView>

class ContactList;
class QIODevice;

// The listed contacts as a JSON array, one object per list row in list
// order:
//   {"ContactNo": 7, "FullName": "...", "FullName2": "...",
//    "Values": {"FirstName": "...", ...}, "Groups": ["Family", ...]}
// Values holds every row the contact has in the store, empty texts
// included, keyed in the order of the information types; Groups the
// contact's groups (CategoryLines), none as []. The text is
// UTF-8 without mark, one contact per line, lines ending in CR LF.
class JsonExport {
public:
    JsonExport(ContactReader &reader, int bookNo, const ContactList &list);

    void setProgress(ExportFrame::Progress progress) { m_progress = std::move(progress); }

    // Written in one step through QSaveFile: on failure an earlier file at
    // that path stays untouched.
    ExportFrame::Result Save(const QString &path) const;
    // To an open device; name is used in the error text.
    ExportFrame::Result Write(QIODevice &device, const QString &name) const;

    static void AppendContact(
        QString &out, int contactNo, const QString &fullName, const QString &fullName2, const ContactRows &rows);
    // A JSON string literal. Unpaired surrogates are kept as \u escapes
    // rather than lost in the UTF-8 encoding.
    static void AppendString(QString &out, QStringView text);

private:
    ContactReader &m_reader;
    int m_bookNo;
    const ContactList &m_list;
    ExportFrame::Progress m_progress;
};
