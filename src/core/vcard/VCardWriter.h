#pragma once

#include "core/vcard/ExportFormat.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardVersion.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The vCard entries of one contact: BEGIN, VERSION, N (always), the other
// property lines whose value is not empty, the note, the kept lines (see
// KeptLineWriter), the photo, END. FN is the card's own formatted name
// while the name fields hold what it came with (KeptName), else the list's
// full name.
// 3.0 and 4.0 escape the text values (the N parts, FN, ORG units, ADR
// parts, TITLE, ROLE, NOTE) as those versions read them. 2.1 and
// quoted-printable output write a backslash of them as two. A line break
// inside a one-line value becomes a space; the note keeps its line breaks
// as "\n" (3.0, 4.0) or as "=0D=0A" in a quoted-printable value (2.1, and
// any version with the quoted-printable flag). TEL, EMAIL, URL, BDAY and
// GEO are written as stored.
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
    // The photo block as one entry: the Base64 lines under `prefix`, later
    // non-empty lines indented by one space.
    static QString PhotoEntry(const QString &prefix, const QString &photo);
    // The head of a PHOTO line in `version`, with the image type its
    // first bytes show: 2.1 "PHOTO;ENCODING=BASE64;JPEG:", 3.0
    // "PHOTO;ENCODING=b;TYPE=JPEG:", 4.0 "PHOTO:data:image/jpeg;base64,".
    static QString PhotoPrefix(VCardVersion version, QStringView photo);
    // "JPEG", "PNG" or "GIF" from the first bytes of a Base64 photo text;
    // JPEG when they tell nothing.
    static QString PhotoImageType(QStringView photo);

private:
    template <typename Sink> void emitContact(Sink &&entry, const QString &fullName, const ContactValues &values) const;
    template <typename Sink> void emitNote(Sink &&entry, const QString &notes) const;
    QString textValue(const QString &value) const;
    QString structuredValue(const QString &value) const;
    QString plainValue(const QString &value) const;
    static std::vector<VCardProperty> keptProperties(const QString &stored);
    // Removes the own FN lines from `kept`; the name of the one whose
    // fingerprint matches the name fields, or a null text.
    static QString takeOwnName(std::vector<VCardProperty> &kept, const ContactValues &values);

    VCardVersion m_version;
    bool m_qp;
    bool m_escape; // 3.0 and 4.0, quoted-printable or not
    // Prefixes of the property lines after N, in file order, already in
    // plain or quoted-printable form.
    std::array<QString, 15> m_prefixes;
};
