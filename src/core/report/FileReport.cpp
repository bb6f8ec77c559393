/*
 * Turns import reports into JSON: FileReport::toJson builds one object per input, and
 * ImportReportJson collects these into an indented array in the order given.
 */
#include "core/report/FileReport.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject countsObject(const NameCounts &counts)
{
    QJsonObject object;
    // Each name becomes a key holding its count, taken from sorted() so the names come in
    // ascending order.
    for (const auto &[name, n] : counts.sorted())
        object.insert(name, n);
    return object;
}

QJsonValue textOrNull(const QString &text)
{
    // An empty text is written as JSON null rather than an empty string.
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

QJsonObject FileReport::toJson() const
{
    const bool csv = kind == Kind::Csv;
    QJsonObject o;
    o.insert(QStringLiteral("file"), fileName);
    o.insert(QStringLiteral("type"),
        csv                        ? QStringLiteral("csv")
            : kind == Kind::VCard  ? QStringLiteral("vcard")
            : kind == Kind::Upload ? QStringLiteral("upload")
                                   : QStringLiteral("other"));
    o.insert(QStringLiteral("encoding"), textOrNull(encoding));
    o.insert(QStringLiteral("fallbacks"), QJsonArray::fromStringList(fallbacks));
    o.insert(QStringLiteral("cardsRead"), cardsRead);
    o.insert(QStringLiteral("contactsStored"), contactsStored);
    o.insert(QStringLiteral("cardsEmpty"), cardsEmpty);
    o.insert(QStringLiteral("leftOut"), countsObject(leftOut));
    o.insert(QStringLiteral("kept"), countsObject(kept));
    o.insert(QStringLiteral("droppedNoSlot"), countsObject(droppedNoSlot));
    o.insert(QStringLiteral("replaced"), countsObject(replaced));
    o.insert(QStringLiteral("garbageLines"), garbageLines);
    // The header is reported only for CSV input; other kinds get null even when the field holds
    // text.
    o.insert(QStringLiteral("csvHeader"), csv ? textOrNull(csvHeader) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("skippedColumns"), QJsonArray::fromStringList(skippedColumns));
    o.insert(QStringLiteral("unclosedQuoteRecords"), unclosedQuoteRecords);
    o.insert(QStringLiteral("error"), textOrNull(error));
    // The server key is left out, not set to null, when that object is empty.
    if (!server.isEmpty())
        o.insert(QStringLiteral("server"), server);
    return o;
}

QByteArray ImportReportJson(const std::vector<FileReport> &reports)
{
    QJsonArray array;
    for (const FileReport &r : reports)
        array.append(r.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
