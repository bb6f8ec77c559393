/*
 * Turns imported group cards into the categories of their members. While parsing, IsGroupCard
 * finds group cards and StoredCard keeps each one's raw text in GroupCard's stored form. After a
 * range of contacts is stored, Settle reads that range's group cards and kept lines, maps each
 * member key to the group names that list it, and adds those names to the CATEGORIES lines of
 * every contact whose UID is among them. Only kept lines that change are written back.
 */
#include "core/vcard/GroupImport.h"

#include "core/vcard/CategoryLines.h"
#include "core/vcard/GroupCard.h"
#include "core/vcard/Groups.h"
#include "core/store/Database.h"
#include "core/vcard/LineList.h"
#include "core/vcard/ParsedContact.h"
#include "core/vcard/VCardLine.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace {

// Both bounds are inclusive (BETWEEN).
constexpr const char *kCountCards = "select count(*) from CONTACTS where BOOKNO=:B and CONTACTNO between :F and :L "
                                    "and INFOTYPE='GroupCard';";
constexpr const char *kSelectRange
    = "select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B and CONTACTNO between :F and :L "
      "and (INFOTYPE='GroupCard' or INFOTYPE='OtherProperties') order by CONTACTNO;";
// Inserts the kept lines or replaces the row already there for that contact.
constexpr const char *kUpsertKept
    = "INSERT INTO CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) VALUES (:B, :C, 'OtherProperties', :V) "
      "ON CONFLICT(BOOKNO, CONTACTNO, INFOTYPE) DO UPDATE SET INFOVALUE = excluded.INFOVALUE;";

// The card rebuilt from what the parser kept, for lines that do not show
// it whole.
QString rebuiltCard(const ParsedContact &contact)
{
    // Always 4.0, with FN when the parser found one, and the kept lines between.
    QString text = QStringLiteral("BEGIN:VCARD\nVERSION:4.0\n");
    if (!contact.formattedName.isEmpty())
        text += QStringLiteral("FN:") + contact.formattedName + u'\n';
    text += contact.otherProperties + QStringLiteral("\nEND:VCARD");
    return text;
}

} // namespace

bool GroupImport::IsGroupCard(const ParsedContact &contact)
{
    return GroupCard::IsGroupKind(contact.otherProperties);
}

QString GroupImport::StoredCard(const LineList &lines, qsizetype endLine, const ParsedContact &contact)
{
    // The end line is clamped to the list; the search walks back from it to the nearest
    // BEGIN:VCARD line.
    const qsizetype last = std::min(endLine, lines.size() - 1);
    qsizetype first = last;
    while (first >= 0 && !VCardLine::startsWithUpper(lines[first], u"BEGIN:VCARD"))
        --first;
    if (first >= 0) {
        QStringList text;
        for (qsizetype i = first; i <= last; ++i)
            text.append(lines[i].toString());
        const GroupCard card = GroupCard::FromLines(text.join(u'\n'));
        // The raw lines are kept when they show the group kind or carry the name the parser found;
        // otherwise the card is rebuilt from what the parser kept.
        if (GroupCard::IsGroupKind(text.join(u'\n')) || card.name() == contact.formattedName)
            return QStringLiteral("read\n") + text.join(u'\n');
    }
    return QStringLiteral("read\n") + rebuiltCard(contact);
}

void GroupImport::Settle(Database &db, int bookNo, qint64 firstNo, qint64 lastNo)
{
    {
        Statement count = db.prepare(kCountCards);
        count.bind(1, bookNo).bind(2, firstNo).bind(3, lastNo);
        // Without group cards in the range there is nothing to add; the block closes the statement
        // before the next one is prepared.
        if (!count.step() || count.integer(0) == 0)
            return;
    }
    QHash<QString, QStringList> groupsByUid; // member key -> group names
    std::map<int, QString> kept; // contact -> its kept lines
    {
        Statement q = db.prepare(kSelectRange);
        q.bind(1, bookNo).bind(2, firstNo).bind(3, lastNo);
        while (q.step()) {
            const QString value = q.text(2);
            // Every other row is a contact's kept lines, the group cards' own included.
            if (q.utf8(1) != "GroupCard") {
                kept.emplace(int(q.integer(0)), value);
                continue;
            }
            const GroupCard card = GroupCard::FromStored(value);
            // A card without a name gives no category to add.
            if (card.name().isEmpty())
                continue;
            for (const QString &member : card.members()) {
                QStringList &names = groupsByUid[CategoryLines::UidKey(member)];
                // Added compares in any case, so cards named "Work" and "work" that list one
                // member give it one name, the first spelling met.
                names = CategoryLines::Added(names, card.name());
            }
        }
    }
    for (const auto &[contactNo, lines] : kept) {
        const QString uid = CategoryLines::Uid(lines);
        // A contact without a UID cannot be named by any card.
        if (uid.isEmpty())
            continue;
        const auto it = groupsByUid.constFind(CategoryLines::UidKey(uid));
        if (it == groupsByUid.constEnd())
            continue;
        QStringList names = CategoryLines::Names(lines);
        for (const QString &name : *it)
            names = CategoryLines::Added(names, name);
        // WithNames gives the lines back unchanged when they already list these names, so this
        // comparison skips the write.
        const QString updated = CategoryLines::WithNames(lines, names);
        if (updated != lines)
            db.prepare(kUpsertKept).bind(1, bookNo).bind(2, contactNo).bind(3, updated).run();
    }
}
