/*
 * Stores server cards as new contacts through the same parser and report as a file import. Store
 * joins every readable card into one line list, with a blank line after each. It parses that list
 * and maps each parsed contact back to its card by line position. It keeps the first usable
 * contact of each card, settles group cards into their members' CATEGORIES, and then, with `link`,
 * records each contact's href, ETag, UID, card and digest. All database writes share one
 * transaction.
 */
#include "core/carddav/CardDownload.h"

#include "core/carddav/CardCodec.h"
#include "core/carddav/GroupCardSync.h"
#include "core/carddav/LinkStore.h"
#include "core/i18n/Translator.h"
#include "core/store/Transaction.h"
#include "core/vcard/GroupImport.h"
#include "core/vcard/LineList.h"
#include "core/vcard/ReportCounter.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardParser.h"

#include <QBuffer>

#include <algorithm>
#include <map>

namespace {

struct CardLines {
    size_t card = 0; // index in the cards received
    qsizetype first = 0; // its first line in the joined lines
};

QString notACard(const DavResource &card)
{
    return Translate(QStringLiteral("%s is not a vCard; skipped."))
        .replace(QLatin1String("%s"), card.url.toDisplayString(QUrl::RemoveUserInfo));
}

} // namespace

CardDownload::CardDownload(Database &db, int bookNo, QChar csvSeparator)
    : m_db(db), m_bookNo(bookNo), m_csvSeparator(csvSeparator)
{
}

SyncOutcome CardDownload::Store(
    const std::vector<DavResource> &cards, const QString &reportName, std::vector<FileReport> *report, bool link)
{
    SyncOutcome outcome;
    // All cards as the lines of one file, so the import's parser and report
    // see them as they see a file.
    LineList lines;
    std::vector<CardLines> starts;
    for (size_t i = 0; i < cards.size(); ++i) {
        const qsizetype before = lines.size();
        QByteArray bytes = cards[i].addressData;
        QBuffer buffer(&bytes);
        // A case-insensitive check for BEGIN:VCARD comes before reading. A missing marker or a
        // read error drops whatever lines this card had already added.
        bool read = bytes.toUpper().contains("BEGIN:VCARD") && buffer.open(QIODevice::ReadOnly);
        if (read) {
            try {
                AppendTextLinesDetected(buffer, lines, reportName);
            } catch (const TextFileError &) {
                read = false;
            }
        }
        if (!read) {
            lines.truncate(before);
            ++outcome.failed;
            outcome.problems += notACard(cards[i]);
            continue;
        }
        lines.append(QStringView()); // cards never run into each other
        // Entries go in with increasing `first`, the order upper_bound below relies on.
        starts.push_back({i, before});
    }

    std::vector<FileReport> reports(1);
    reports[0].fileName = reportName;
    reports[0].encoding = QStringLiteral("UTF-8");
    reports[0].lineCount = lines.size();
    ReportCounter parsed(reports);
    const std::vector<ParsedContact> contacts = ParseVCardLines(lines, m_csvSeparator, &parsed);
    ReportCounter storedCounter(reports);

    LinkStore links(m_db);
    if (link)
        links.ensureTables();
    Transaction transaction(m_db);
    // Contacts get consecutive numbers starting here, so firstNo through contactNo - 1 are exactly
    // the ones stored by this call.
    const int firstNo = links.NextContactNo();
    int contactNo = firstNo;
    // A card yields at most one contact: any further contact parsed from the same card is counted
    // as not stored.
    std::vector<bool> taken(cards.size(), false);
    struct Stored {
        int contactNo;
        size_t card;
        ContactValues values;
    };
    std::vector<Stored> stored;
    bool anyGroupCard = false;
    for (const ParsedContact &contact : contacts) {
        // This finds the first card that starts after the contact's end line, and the card before
        // it holds the contact. For example, with starts 0, 12 and 30 and an end line of 20, this
        // finds 30, and the contact belongs to the card at 12.
        const auto at = std::upper_bound(starts.begin(), starts.end(), contact.endLine.index,
            [](qsizetype line, const CardLines &s) { return line < s.first; });
        if (at == starts.begin())
            continue;
        const size_t card = std::prev(at)->card;
        // A group card is kept as a group, whole, never listed as a person.
        const bool groupCard = GroupImport::IsGroupCard(contact);
        ContactValues values;
        if (!groupCard) {
            for (const InfoValue &value : MapParsedContactWithSources(contact))
                values.set(value.first, value.second);
        }
        // A person card with no mapped values is not stored, while a group card is kept even
        // though its values stay empty.
        const bool store = !taken[card] && (groupCard || !values.isEmpty());
        storedCounter.card(contact.endLine.index, store);
        if (!store)
            continue;
        taken[card] = true;
        // A group card is stored as its whole text rather than as values.
        if (groupCard)
            GroupCardSync::Store(m_db, m_bookNo, contactNo, cards[card].addressData);
        else
            links.ReplaceContact(m_bookNo, contactNo, values);
        anyGroupCard = anyGroupCard || groupCard;
        stored.push_back({contactNo, card, std::move(values)});
        ++contactNo;
        ++outcome.received;
    }
    if (anyGroupCard)
        GroupImport::Settle(m_db, m_bookNo, firstNo, contactNo - 1);
    if (link && !stored.empty()) {
        // Linked as they are once the cards' groups are in their members'
        // CATEGORIES: what the server holds is not a change to send back.
        std::map<int, ContactValues> settled;
        std::map<int, GroupCardSync::Card> groups;
        if (anyGroupCard) {
            // Settling may have changed members' CATEGORIES, so values are reread from the store.
            // Without group cards, the values as stored are already final.
            settled = links.Contacts(m_bookNo);
            groups = GroupCardSync::Local(m_db, m_bookNo, true);
        }
        for (const Stored &s : stored) {
            const DavResource &r = cards[s.card];
            const QString href = r.url.toString(QUrl::FullyEncoded);
            const auto group = groups.find(s.contactNo);
            const auto values = settled.find(s.contactNo);
            const ContactValues &v = values != settled.end() ? values->second : s.values;
            if (group != groups.end())
                links.SetLink(m_bookNo,
                    {s.contactNo, href, r.etag, group->second.card.uid(), r.addressData,
                        GroupCardSync::Hash(group->second.text)});
            else
                links.SetLink(
                    m_bookNo, {s.contactNo, href, r.etag, CardCodec::Uid(v), r.addressData, LinkStore::ValuesHash(v)});
        }
    }
    // Everything from the first contact to the links becomes visible only here.
    transaction.commit();
    if (report)
        report->push_back(std::move(reports[0]));
    return outcome;
}
