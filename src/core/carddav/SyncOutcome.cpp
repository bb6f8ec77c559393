/*
 * Turns the counters and entries of a run into translated summaries. note() builds the per-contact
 * entries that conflicts() and the report read.
 */
#include "core/carddav/SyncOutcome.h"

#include "core/i18n/Translator.h"

#include <algorithm>

QString SyncOutcome::Summary() const
{
    // The six counters fill the placeholders in their fixed order. Failures are added only when
    // there are some.
    QString text = FillPlaceholders(Translate(QStringLiteral("Sent: %s new, %s changed, %s deleted. Received: %s new "
                                                             "or changed, %s deleted. Merged: %s.")),
        {QString::number(sentNew), QString::number(sentChanged), QString::number(deletedOnServer),
            QString::number(received), QString::number(deletedHere), QString::number(merged)});
    if (failed > 0)
        text
            += QLatin1Char(' ') + FillPlaceholders(Translate(QStringLiteral("Failed: %s.")), {QString::number(failed)});
    return text;
}

int SyncOutcome::conflicts() const
{
    // Conflicts are counted from the Asked entries, because no counter field holds them.
    return int(std::count_if(
        entries.begin(), entries.end(), [](const SyncEntry &e) { return e.kind == SyncEntry::Kind::Asked; }));
}

QString SyncOutcome::ShortSummary(const QString &bookName) const
{
    const int n = conflicts();
    QString text = FillPlaceholders(Translate(QStringLiteral("Synced with %s: %s received, %s sent")),
        {bookName, QString::number(received + deletedHere + merged), QString::number(sent())});
    if (n > 0)
        text += QStringLiteral(", ")
            + (n == 1 ? Translate(QStringLiteral("1 conflict"))
                      : Translate(QStringLiteral("%s conflicts")).replace(QLatin1String("%s"), QString::number(n)));
    if (failed > 0)
        text += QStringLiteral(", ")
            + Translate(QStringLiteral("%s failed")).replace(QLatin1String("%s"), QString::number(failed));
    return text + QLatin1Char('.');
}

SyncEntry &SyncOutcome::note(SyncEntry::Kind kind, const QString &contact, const QString &detail)
{
    // Returns the stored entry, so the caller can fill fromHere and fromServer. The reference is
    // valid only until the next note().
    SyncEntry entry;
    entry.kind = kind;
    entry.contact = contact;
    entry.detail = detail;
    entries.push_back(std::move(entry));
    return entries.back();
}
