/*
 * Holds the pure three-way decisions of a sync. Decide picks one action per contact from what each
 * side did since the base. MergeContact merges a contact field by field: plain fields go through
 * MergeValue, while the kept and source lines go through MergeKeptLines, and it gathers the
 * conflicts. Resolve then applies each of the user's answers to the merged values, using
 * KeptLineFor when both values are kept. DeletionNeedsQuestion decides when a mass deletion must
 * be confirmed first.
 */
#include "core/carddav/SyncMerge.h"

#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"
#include "core/vcard/VCardEscape.h"
#include "core/vcard/VCardProperty.h"

#include <QSet>

#include <map>

namespace SyncMerge {

// A New on either side is settled first, local before remote. The table then lets an edit beat a
// delete: Changed here and Deleted there gives UploadNew, and Deleted here and Changed there gives
// TakeRemote.
Action Decide(Change local, Change remote)
{
    if (local == Change::New)
        return Action::UploadNew;
    if (remote == Change::New)
        return Action::TakeRemote;
    switch (local) {
    case Change::Unchanged:
        return remote == Change::Unchanged ? Action::Nothing
            : remote == Change::Changed    ? Action::TakeRemote
                                           : Action::DeleteLocal;
    case Change::Changed:
        return remote == Change::Unchanged ? Action::Upload
            : remote == Change::Changed    ? Action::Merge
                                           : Action::UploadNew;
    case Change::Deleted:
        return remote == Change::Unchanged ? Action::DeleteRemote
            : remote == Change::Changed    ? Action::TakeRemote
                                           : Action::Forget;
    // Never reached, because a local New has already returned above; it falls to Nothing only to
    // keep the switch complete.
    case Change::New:
        break;
    }
    return Action::Nothing;
}

// If only one side moved away from the base, that side wins: with base "a", local "a" and remote
// "c", the result is "c". With local "b" and remote "c", `conflict` is set and the local "b" stays
// until the conflict is resolved.
QString MergeValue(const QString &base, const QString &local, const QString &remote, bool &conflict)
{
    conflict = false;
    // This also covers both sides changing to the same value, so an agreeing edit is never
    // reported as a conflict.
    if (local == remote || remote == base)
        return local;
    if (local == base)
        return remote;
    conflict = true;
    return local;
}

// Membership is tested with sets while the order comes from the lists. With base {A,B}, local
// {A,C} and remote {B,D}, A goes because the server dropped it, C stays, B stays out because it
// was dropped here, and D comes in, which gives C, D.
QString MergeKeptLines(const QString &base, const QString &local, const QString &remote)
{
    const QStringList baseLines = KeptLines::Split(base);
    const QStringList localLines = KeptLines::Split(local);
    const QStringList remoteLines = KeptLines::Split(remote);
    const QSet<QString> inBase(baseLines.cbegin(), baseLines.cend());
    const QSet<QString> inLocal(localLines.cbegin(), localLines.cend());
    const QSet<QString> inRemote(remoteLines.cbegin(), remoteLines.cend());

    QStringList merged;
    for (const QString &line : localLines) {
        // A base line the server dropped goes; the local additions stay.
        if (!inBase.contains(line) || inRemote.contains(line))
            merged += line;
    }
    // A line that both sides added is already in `merged` from the local loop, so it is not added
    // twice. Base lines that were removed here stay out.
    for (const QString &line : remoteLines) {
        if (!inBase.contains(line) && !inLocal.contains(line))
            merged += line;
    }
    return KeptLines::Join(merged);
}

namespace {

// The lines of each property name (upper-case, without group).
std::map<QString, QStringList> linesByName(const QStringList &lines)
{
    // Lines that share a property name are kept together, in their original order, so that
    // multi-valued properties can be recognised and skipped.
    std::map<QString, QStringList> byName;
    for (const QString &line : lines)
        byName[VCardProperty::FromLine(line).name.toUpper()] += line;
    return byName;
}

// A property the base held once and each side replaced by one other line,
// the two different: the same question as a field changed on both sides.
void keptLineConflicts(
    const QString &base, const QString &local, const QString &remote, int field, std::vector<Conflict> &conflicts)
{
    // After MergeKeptLines, both changed lines sit in the merged kept lines, because the base line
    // went and each side's addition came in. This function reports the pair so that Resolve can
    // drop one of them.
    const auto baseLines = linesByName(KeptLines::Split(base));
    const auto localLines = linesByName(KeptLines::Split(local));
    const auto remoteLines = linesByName(KeptLines::Split(remote));
    for (const auto &[name, before] : baseLines) {
        const auto mine = localLines.find(name);
        const auto theirs = remoteLines.find(name);
        // Properties that are missing from the base, removed by a side, or held more than once on
        // any side are left to the set merge alone.
        if (before.size() != 1 || mine == localLines.end() || theirs == remoteLines.end())
            continue;
        if (mine->second.size() != 1 || theirs->second.size() != 1)
            continue;
        const QString &l = mine->second.front();
        const QString &r = theirs->second.front();
        // If either side left the line as it was in the base, or both sides wrote the same line,
        // the set merge has already settled it.
        if (l != before.front() && r != before.front() && l != r)
            conflicts.push_back({field, l, r});
    }
}

} // namespace

// Every field index up to kCount is written, so `merged` never keeps a default value. Conflicting
// plain fields hold the local value.
ContactMerge MergeContact(const ContactValues &base, const ContactValues &local, const ContactValues &remote)
{
    static const int kKept = InfoTypes::kOtherProperties;
    static const int kSources = InfoTypes::kSourceLines;
    ContactMerge out;
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        // Source lines merge line by line and are never asked about; a kept
        // property changed on both sides is.
        if (i == kKept || i == kSources) {
            // Source lines also use the set merge, but no conflict check runs on them.
            out.merged[i] = MergeKeptLines(base[i], local[i], remote[i]);
            if (i == kKept)
                keptLineConflicts(base[i], local[i], remote[i], i, out.conflicts);
            continue;
        }
        bool conflict = false;
        out.merged[i] = MergeValue(base[i], local[i], remote[i], conflict);
        if (conflict)
            out.conflicts.push_back({i, local[i], remote[i]});
    }
    return out;
}

QString KeptLineFor(int field, const QString &value)
{
    // `field` must be a valid index into InfoTypes::all(), because the type name chooses the vCard
    // property.
    const QString &type = InfoTypes::all()[size_t(field)];
    QString name;
    if (type.startsWith(QLatin1String("Phone")))
        name = QStringLiteral("TEL");
    else if (type.startsWith(QLatin1String("Email")))
        name = QStringLiteral("EMAIL");
    else if (type == QLatin1String("Website"))
        name = QStringLiteral("URL");
    else if (type == QLatin1String("Notes"))
        name = QStringLiteral("NOTE");
    else if (type == QLatin1String("Title"))
        name = QStringLiteral("TITLE");
    else if (type == QLatin1String("Role"))
        name = QStringLiteral("ROLE");
    else if (type == QLatin1String("Photo"))
        return QStringLiteral("PHOTO;ENCODING=b:") + value;
    else
        name = QStringLiteral("X-SERVER-") + type.toUpper();
    // For example, a Website value "x" becomes "URL:x", and a type with no mapping becomes
    // X-SERVER- followed by its upper-cased name. The Photo value returns above without being
    // escaped.
    return name + QLatin1Char(':') + VCardEscape::text(value);
}

// For a kept-line conflict, the merged kept lines already contain both lines. KeepBoth therefore
// changes nothing, and the other answers remove the server's line, or move it into the local
// line's position. removeOne drops only the first match.
void Resolve(ContactValues &merged, const Conflict &conflict, Resolution resolution)
{
    static const int kKept = InfoTypes::kOtherProperties;
    if (conflict.field == kKept) {
        // The merged lines hold both; the answer drops one or keeps both.
        QStringList kept = KeptLines::Split(merged[kKept]);
        if (resolution == Resolution::KeepMine)
            kept.removeOne(conflict.remote);
        else if (resolution == Resolution::TakeServer) {
            // The server's line takes the place of ours.
            kept.removeOne(conflict.remote);
            if (const qsizetype at = kept.indexOf(conflict.local); at >= 0)
                kept[at] = conflict.remote;
        }
        merged[kKept] = KeptLines::Join(kept);
        return;
    }
    switch (resolution) {
    case Resolution::KeepMine:
        merged[conflict.field] = conflict.local;
        break;
    case Resolution::TakeServer:
        merged[conflict.field] = conflict.remote;
        break;
    // For example, a Phone conflict with local "1" and remote "2" keeps "1" in the field and adds
    // "TEL:2" at the end of the kept lines.
    case Resolution::KeepBoth: {
        merged[conflict.field] = conflict.local;
        QStringList kept = KeptLines::Split(merged[kKept]);
        kept += KeptLineFor(conflict.field, conflict.remote);
        merged[kKept] = KeptLines::Join(kept);
        break;
    }
    }
}

// KeepBoth leaves the switch, so every path returns a text.
QString ResolutionText(Resolution resolution)
{
    switch (resolution) {
    case Resolution::KeepMine:
        return Translate(QStringLiteral("Keep mine"));
    case Resolution::TakeServer:
        return Translate(QStringLiteral("Take the server's"));
    case Resolution::KeepBoth:
        break;
    }
    return Translate(QStringLiteral("Keep both"));
}

bool DeletionNeedsQuestion(int deletions, int contactsOnThatSide)
{
    // Both limits must be passed. 11 deletions out of 20 contacts asks, because 22 > 20, but 11
    // out of 22 does not, and 10 or fewer deletions never asks.
    return deletions > 10 && deletions * 2 > contactsOnThatSide;
}

} // namespace SyncMerge
