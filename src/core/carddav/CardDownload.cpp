#include "core/carddav/CardDownload.h"

#include "core/carddav/CardCodec.h"
#include "core/carddav/LinkStore.h"
#include "core/i18n/Translator.h"
#include "core/store/Transaction.h"
#include "core/vcard/LineList.h"
#include "core/vcard/ReportCounter.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardParser.h"

#include <QBuffer>

#include <algorithm>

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
        starts.push_back({i, before});
    }

    std::vector<FileReport> reports(1);
    reports[0].fileName = reportName;
    reports[0].encoding = QStringLiteral("UTF-8");
    reports[0].lineCount = lines.size();
    ReportCounter parsed(reports);
    const std::vector<ParsedContact> contacts = ParseVCardLines(lines, m_csvSeparator, &parsed);
    ReportCounter stored(reports);

    LinkStore links(m_db);
    if (link)
        links.ensureTables();
    Transaction transaction(m_db);
    int contactNo = links.NextContactNo();
    std::vector<bool> taken(cards.size(), false);
    for (const ParsedContact &contact : contacts) {
        const auto at = std::upper_bound(starts.begin(), starts.end(), contact.endLine.index,
            [](qsizetype line, const CardLines &s) { return line < s.first; });
        if (at == starts.begin())
            continue;
        const size_t card = std::prev(at)->card;
        ContactValues values;
        for (const InfoValue &value : MapParsedContactWithSources(contact))
            values.set(value.first, value.second);
        const bool store = !taken[card] && !values.isEmpty();
        stored.card(contact.endLine.index, store);
        if (!store)
            continue;
        taken[card] = true;
        links.ReplaceContact(m_bookNo, contactNo, values);
        if (link) {
            const DavResource &r = cards[card];
            links.SetLink(m_bookNo,
                {contactNo, r.url.toString(QUrl::FullyEncoded), r.etag, CardCodec::Uid(values), r.addressData,
                    LinkStore::ValuesHash(values)});
        }
        ++contactNo;
        ++outcome.received;
    }
    transaction.commit();
    if (report)
        report->push_back(std::move(reports[0]));
    return outcome;
}
