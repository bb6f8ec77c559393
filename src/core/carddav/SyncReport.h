#pragma once

#include "core/carddav/SyncOutcome.h"

#include <QJsonObject>
#include <QString>

#include <functional>

// The report of a sync, a download or an upload: per contact what was
// done, for people (laid out like the import report) and for scripts.
namespace SyncReport {

// The caption of a field (InfoTypes index) as the window labels it.
using FieldCaption = std::function<QString(int field)>;

// "Synced with NAME: ..." and then one line per contact, in the user's
// language; lines end in "\n".
QString Text(const QString &bookName, const SyncOutcome &outcome, const FieldCaption &caption);

// The counts and the entries, field names as the store names them:
// {"received": 1, ..., "contacts": [{"contact": "Ann Lee", "action":
// "merged", "fromHere": ["Title"], "fromServer": ["Notes"]}, ...]}.
QJsonObject Json(const SyncOutcome &outcome);

// The entry's kind as the JSON names it ("receivedNew", "merged", ...).
QString KindName(SyncEntry::Kind kind);

} // namespace SyncReport
