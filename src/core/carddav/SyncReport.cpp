/*
 * Renders a SyncOutcome in two forms: a translated text report, with one line per entry after the
 * short summary, and a JSON object that uses untranslated action and field names for machine use.
 * The text form gets field names from the caller's caption function, while the JSON form uses the
 * InfoTypes names.
 */
#include "core/carddav/SyncReport.h"

#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"

#include <QJsonArray>

namespace SyncReport {

namespace {

using Kind = SyncEntry::Kind;

// Failed leaves the switch to the shared final return, so every kind yields a label.
QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::ReceivedNew:
        return Translate(QStringLiteral("Received new"));
    case Kind::UpdatedHere:
        return Translate(QStringLiteral("Updated here"));
    case Kind::RestoredHere:
        return Translate(QStringLiteral("Restored here (deleted here, changed on the server)"));
    case Kind::DeletedHere:
        return Translate(QStringLiteral("Deleted here (deleted on the server)"));
    case Kind::SentNew:
        return Translate(QStringLiteral("Sent new"));
    case Kind::SentChanged:
        return Translate(QStringLiteral("Sent changed"));
    case Kind::RecreatedOnServer:
        return Translate(QStringLiteral("Re-created on the server (deleted there, changed here)"));
    case Kind::DeletedOnServer:
        return Translate(QStringLiteral("Deleted on the server"));
    case Kind::Merged:
        return Translate(QStringLiteral("Merged"));
    case Kind::Asked:
        return Translate(QStringLiteral("Asked"));
    case Kind::Unchanged:
        return Translate(QStringLiteral("Unchanged"));
    case Kind::Failed:
        break;
    }
    return Translate(QStringLiteral("Failed"));
}

// The caller's `caption` turns each field index into a display name, and the names are joined with
// commas.
QString captions(const std::vector<int> &fields, const FieldCaption &caption)
{
    QStringList names;
    for (const int field : fields)
        names += caption(field);
    return names.join(QStringLiteral(", "));
}

// What follows the contact's name on its line.
QString detailText(const SyncEntry &e, const FieldCaption &caption)
{
    // Each kind reads its detail differently: for Merged, only the non-empty sides are listed, so
    // the result can be empty; for Asked, fromHere holds the single field asked about and detail
    // holds the answer; for Failed, detail is the server's answer.
    switch (e.kind) {
    case Kind::Merged: {
        QStringList parts;
        if (!e.fromHere.empty())
            parts += Translate(QStringLiteral("from here: %s"))
                         .replace(QLatin1String("%s"), captions(e.fromHere, caption));
        if (!e.fromServer.empty())
            parts += Translate(QStringLiteral("from the server: %s"))
                         .replace(QLatin1String("%s"), captions(e.fromServer, caption));
        return parts.join(QStringLiteral("; "));
    }
    case Kind::Asked:
        return FillPlaceholders(Translate(QStringLiteral("%s, chosen: %s")), {captions(e.fromHere, caption), e.detail});
    case Kind::Failed:
        return Translate(QStringLiteral("the server answered %s")).replace(QLatin1String("%s"), e.detail);
    default:
        return e.detail;
    }
}

// Uses the InfoTypes names rather than translated captions, so the JSON stays the same in every
// language.
QJsonArray fieldNames(const std::vector<int> &fields)
{
    QJsonArray names;
    for (const int field : fields)
        names.append(InfoTypes::all()[size_t(field)]);
    return names;
}

} // namespace

// Fixed camelCase identifiers for the JSON "action" key. They are never translated, unlike
// kindText.
QString KindName(SyncEntry::Kind kind)
{
    switch (kind) {
    case Kind::ReceivedNew:
        return QStringLiteral("receivedNew");
    case Kind::UpdatedHere:
        return QStringLiteral("updatedHere");
    case Kind::RestoredHere:
        return QStringLiteral("restoredHere");
    case Kind::DeletedHere:
        return QStringLiteral("deletedHere");
    case Kind::SentNew:
        return QStringLiteral("sentNew");
    case Kind::SentChanged:
        return QStringLiteral("sentChanged");
    case Kind::RecreatedOnServer:
        return QStringLiteral("recreatedOnServer");
    case Kind::DeletedOnServer:
        return QStringLiteral("deletedOnServer");
    case Kind::Merged:
        return QStringLiteral("merged");
    case Kind::Asked:
        return QStringLiteral("asked");
    case Kind::Unchanged:
        return QStringLiteral("unchanged");
    case Kind::Failed:
        break;
    }
    return QStringLiteral("failed");
}

QString Text(const QString &bookName, const SyncOutcome &outcome, const FieldCaption &caption)
{
    // The report begins with the short summary and then the error, if any. A blank line separates
    // the entries only when there are some.
    QString text = outcome.ShortSummary(bookName) + QLatin1Char('\n');
    if (!outcome.error.isEmpty())
        text += outcome.error + QLatin1Char('\n');
    if (!outcome.entries.empty())
        text += QLatin1Char('\n');
    for (const SyncEntry &e : outcome.entries) {
        QString line = kindText(e.kind) + QStringLiteral(": ") + e.contact;
        // The parentheses appear only when the detail is non-empty, for example "Merged: NAME
        // (from here: …)".
        if (const QString detail = detailText(e, caption); !detail.isEmpty())
            line += QStringLiteral(" (") + detail + QLatin1Char(')');
        text += line + QLatin1Char('\n');
    }
    return text;
}

QJsonObject Json(const SyncOutcome &outcome)
{
    QJsonArray contacts;
    for (const SyncEntry &e : outcome.entries) {
        // An Asked entry writes its one field as the string "field". Other kinds write "fromHere"
        // as an array. A Failed detail goes under "status", and any other non-empty detail goes
        // under "chosen".
        QJsonObject entry {{QStringLiteral("contact"), e.contact}, {QStringLiteral("action"), KindName(e.kind)}};
        if (!e.fromHere.empty())
            entry.insert(e.kind == Kind::Asked ? QStringLiteral("field") : QStringLiteral("fromHere"),
                e.kind == Kind::Asked ? QJsonValue(InfoTypes::all()[size_t(e.fromHere.front())])
                                      : QJsonValue(fieldNames(e.fromHere)));
        if (!e.fromServer.empty())
            entry.insert(QStringLiteral("fromServer"), fieldNames(e.fromServer));
        if (!e.detail.isEmpty())
            entry.insert(e.kind == Kind::Failed ? QStringLiteral("status") : QStringLiteral("chosen"), e.detail);
        contacts.append(entry);
    }
    // An empty error is written as JSON null. The cancelled and loginRefused flags and the
    // problems list are not written here.
    return {
        {QStringLiteral("sentNew"), outcome.sentNew},
        {QStringLiteral("sentChanged"), outcome.sentChanged},
        {QStringLiteral("deletedOnServer"), outcome.deletedOnServer},
        {QStringLiteral("received"), outcome.received},
        {QStringLiteral("deletedHere"), outcome.deletedHere},
        {QStringLiteral("merged"), outcome.merged},
        {QStringLiteral("unchanged"), outcome.unchanged},
        {QStringLiteral("failed"), outcome.failed},
        {QStringLiteral("error"), outcome.error.isEmpty() ? QJsonValue() : QJsonValue(outcome.error)},
        {QStringLiteral("contacts"), contacts},
    };
}

} // namespace SyncReport
