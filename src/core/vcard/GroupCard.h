#pragma once

#include "core/vcard/VCardVersion.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// A contact group written as a card of its own: a vCard 4.0 card with
// KIND:group and MEMBER lines, or the address-book-server form with
// X-ADDRESSBOOKSERVER-KIND:group and X-ADDRESSBOOKSERVER-MEMBER lines, in
// any version. The card is kept as the lines it was read in, so that it
// goes back out as it came, only its member lines (and its name, when the
// group was renamed) changed.
//
// Stored form: "read" or "new" on the first line (whether the card came in
// or was made here), then the card's lines, LF-joined, continuation lines
// included.
class GroupCard {
public:
    enum class Style { Kind, AddressBookServer };

    // Whether a contact's kept lines (VCardProperty's stored form) make it
    // a group card.
    static bool IsGroupKind(const QString &keptLines);
    // The card read from its lines as they came (LF-joined).
    static GroupCard FromLines(const QString &lines);
    // A card from its stored form; an invalid card for a text that is none.
    static GroupCard FromStored(const QString &stored);
    // A new 4.0 KIND:group card made here, with a fresh UID.
    static GroupCard New(const QString &name);

    bool isValid() const { return !m_lines.isEmpty(); }
    bool isNew() const { return m_new; }
    Style style() const { return m_style; }
    VCardVersion version() const { return m_version; }
    const QString &name() const { return m_name; }
    QString uid() const { return m_uid; }
    // The member values as written (with "urn:uuid:" where they had it).
    const QStringList &members() const { return m_members; }
    QString ToStored() const;

    // The card named `name` (its FN, and for the server form its N).
    GroupCard renamed(const QString &name) const;
    // The card's lines, CR LF after each, with its member lines made to
    // list exactly: the lines whose member key (CategoryLines::UidKey) is in
    // `keep`, as they were, then a line for each of `added` (values as
    // written) after them.
    QString Text(const QSet<QString> &keep, const QStringList &added) const;

private:
    // One property: its first line and the continuation lines after it.
    struct Property {
        QStringList lines;
        // The property as one line: continuation lines joined without
        // their leading blank (a fold may cut the head too).
        QString whole() const;
        QString name() const;
        QString value() const;
    };
    static std::vector<Property> properties(const QStringList &lines);
    bool isMemberLine(const Property &p) const;
    QString memberHead() const;
    QString escapedText(const QString &text) const;
    void readProperties();

    QStringList m_lines;
    bool m_new = false;
    Style m_style = Style::Kind;
    VCardVersion m_version = VCardVersion::V40;
    QString m_name;
    QString m_uid;
    QStringList m_members;
};
