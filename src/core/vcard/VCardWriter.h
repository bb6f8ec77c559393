#pragma once

#include "core/vcard/ExportFormat.h"
#include "core/vcard/VCardVersion.h"

#include <QString>
#include <QStringList>

#include <array>

// The vCard entries of one contact: BEGIN, VERSION, N (always), the other
// property lines whose value is not empty, the notes, the photo, END.
// Values are written as stored except that a line break inside a one-line
// value becomes a space and the text values (FN, the N parts, ORG, TITLE,
// ROLE, NOTE) write each backslash as two; commas and semicolons stay as
// they are. With quoted-printable (2.1 and 3.0 only) every property value
// and note line is passed through QuotedPrintableYap.
class VCardWriter : public ExportFormat {
public:
    // quotedPrintable is ignored for 4.0.
    VCardWriter(VCardVersion version, bool quotedPrintable);

    // The export selector: exactly "VCF4.0" is 4.0, exactly "VCF3.0" is
    // 3.0, anything else 2.1.
    static VCardVersion VersionForSelector(const QString &hangiFormat);

    VCardVersion version() const { return m_version; }
    bool quotedPrintable() const { return m_qp; }

    Encoding encoding() const override { return Encoding::Utf8; }
    void AppendContact(QString &out, const QString &fullName, const ContactValues &values) const override;

    // The entries of one contact; an entry may span several lines.
    QStringList ContactEntries(const QString &fullName, const ContactValues &values) const;

    // The notes split at line breaks, a blank last line dropped.
    static QStringList NoteLines(const QString &notes);
    // The photo block as one entry: the Base64 lines under the PHOTO prefix,
    // later non-empty lines indented by one space.
    static QString PhotoEntry(const QString &photo);

private:
    template <typename Sink> void emitContact(Sink &&entry, const QString &fullName, const ContactValues &values) const;

    VCardVersion m_version;
    bool m_qp;
    // Prefixes of the property lines after N, in file order, already in
    // plain or quoted-printable form.
    std::array<QString, 15> m_prefixes;
};
