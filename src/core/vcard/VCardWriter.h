#pragma once

#include "core/vcard/ExportFormat.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardVersion.h"

#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

class SourceLineWriter;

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
// any version with the quoted-printable flag). EMAIL is escaped as text
// in 3.0 and 4.0; 4.0 writes BDAY as a basic date or with VALUE=text.
// TEL, URL, BDAY and GEO are otherwise written as stored.
// Those are the rules for values typed here. A value read from a card is
// written on the line it came from (SourceLineWriter): while unchanged and
// in its own version as that line was, otherwise with that line's group
// and parameters; an N or ADR component the field still holds as read
// keeps its form (lists, line breaks).
class VCardWriter : public ExportFormat {
public:
    // quotedPrintable is ignored for 4.0.
    VCardWriter(VCardVersion version, bool quotedPrintable);

    // The export selector: exactly "VCF4.0" is 4.0, exactly "VCF3.0" is
    // 3.0, anything else 2.1.
    static VCardVersion VersionForSelector(const QString &formatName);

    VCardVersion version() const { return m_version; }
    bool quotedPrintable() const { return m_qp; }

    Encoding encoding() const override { return Encoding::Utf8; }
    void AppendContact(QString &out, const QString &fullName, const ContactValues &values) const override;
    // An entry whose value holds at least kSpillChars characters goes to
    // `spill`: a huge note is then never copied into the output.
    void AppendContact(
        QString &out, const QString &fullName, const ContactValues &values, const Spill &spill) const override;
    static constexpr qsizetype kSpillChars = qsizetype(1) << 20;

    // The entries of one contact; an entry may span several lines.
    QStringList ContactEntries(const QString &fullName, const ContactValues &values) const;

    // The notes split at line breaks, a blank last line dropped.
    static QStringList NoteLines(const QString &notes);
    // The same lines as one view into `notes`, with the breaks between them
    // as `notes` has them; `any` tells whether there is a line at all (the
    // view may be empty when the only line kept is).
    static QStringView NoteText(const QString &notes, bool &any);
    // The photo block as one entry: the Base64 lines under `prefix`, later
    // non-empty lines indented by one space.
    static QString PhotoEntry(QStringView prefix, const QString &photo);
    // The head of a PHOTO line in `version`, with the image type its
    // first bytes show: 2.1 "PHOTO;ENCODING=BASE64;JPEG:", 3.0
    // "PHOTO;ENCODING=b;TYPE=JPEG:", 4.0 "PHOTO:data:image/jpeg;base64,".
    static QString PhotoPrefix(VCardVersion version, QStringView photo);
    // A birthday as a 4.0 date: the basic form ("19800322", "--0322"); a
    // null text when it is no date (written then with VALUE=text).
    static QString BirthdayDate40(const QString &value);
    // "JPEG", "PNG" or "GIF" from the first bytes of a Base64 photo text;
    // JPEG when they tell nothing.
    static QString PhotoImageType(QStringView photo);

private:
    // A field's line as the writer makes it, and what is needed to find
    // and use the line its value was read from.
    struct Field {
        QStringView name; // the information type, or "Name", "FN"
        QStringView key; // the stored value, whose fingerprint finds its line (SourceLine)
        QString prefix; // the writer's own head, with its colon
        // The writer's own value: made from `key` by `form` when one is
        // given (only when the value is not written as its line was),
        // else `value`.
        QString (VCardWriter::*form)(const QString &) const = nullptr;
        const QString *stored = nullptr; // the value `form` takes
        QString value;
        QStringList components; // of the name, as stored
        bool structured = false; // ORG or ADR: components split from the stored value
        bool nameParts = false; // the value is `components` as text, ";"-joined
        bool address = false;
        QString extraParams; // ";NAME=value" added to the head
        bool textValue = false; // a 4.0 text birthday: VALUE=text, whatever the line said
    };

    template <typename Sink> void emitContact(Sink &&entry, const QString &fullName, const ContactValues &values) const;
    template <typename Sink> void emitSourced(Sink &&entry, SourceLineWriter &sources, const Field &field) const;
    QString ownValue(const Field &field) const;
    // The note's head and value; empty for no note.
    std::pair<QString, QString> noteEntry(const QString &notes) const;
    // `head` closed by its colon, with CHARSET=UTF-8 before it where 2.1
    // needs it.
    QString withCharset(const QString &head, const QString &value) const;
    // In 4.0, the ";LABEL=..." parameter from the kept LABEL line of the
    // home or work address, which leaves the kept lines; empty otherwise.
    QString takeLabel(std::vector<VCardProperty> &kept, bool work) const;
    QString textValue(const QString &value) const;
    QString structuredValue(const QString &value) const;
    // Parts ";"-joined, each escaped for the version and its line breaks
    // kept; `qp` is set where 2.1 needs quoted-printable to hold a break.
    QString partsValue(const QStringList &parts, bool &qp) const;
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
