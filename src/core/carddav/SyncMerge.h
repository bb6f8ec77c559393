#pragma once

#include "core/model/ContactValues.h"

#include <QString>

#include <vector>

// The decisions of a sync, as pure functions of what the contact was when
// both sides last agreed (the base), what it is here (local) and what it is
// on the server (remote).
namespace SyncMerge {

// What happened to a contact on one side since the base.
enum class Change { Unchanged, Changed, Deleted, New };

// What the sync does with one contact.
enum class Action {
    Nothing,
    Upload, // PUT with If-Match: the local edit goes up
    UploadNew, // PUT with If-None-Match: * (new here, or edited here but deleted there)
    DeleteRemote, // DELETE with If-Match
    TakeRemote, // the server's card replaces (or brings back) the local contact
    DeleteLocal,
    Merge, // both changed: field by field against the base
    Forget, // gone on both sides: only the link goes
};

// An edit always wins over a delete, on either side.
Action Decide(Change local, Change remote);

// A field whose two sides changed to different values. For the kept lines
// (field is the OtherProperties index), one property that both sides
// changed: `local` and `remote` are the two whole lines.
struct Conflict {
    int field = 0; // index in InfoTypes::all()
    QString local;
    QString remote;
};

// How the user settles a conflict.
enum class Resolution { KeepMine, TakeServer, KeepBoth };

struct ContactMerge {
    ContactValues merged; // conflicting fields hold the local value until resolved
    std::vector<Conflict> conflicts;
};

// One value: the side that changed it wins; both changed to the same value
// agree. `conflict` is set when both changed it to different values.
QString MergeValue(const QString &base, const QString &local, const QString &remote, bool &conflict);

// The kept lines as a set: a line either side removed goes, a line either
// side added comes, in the local order followed by the server's additions.
// Never a conflict, so a property line is never lost to one.
QString MergeKeptLines(const QString &base, const QString &local, const QString &remote);

ContactMerge MergeContact(const ContactValues &base, const ContactValues &local, const ContactValues &remote);

// Applies the user's answer to one conflict of `merged`. KeepBoth keeps the
// local value in its field and the server's as a kept line after it (for a
// kept-line conflict: both lines, the local one first).
void Resolve(ContactValues &merged, const Conflict &conflict, Resolution resolution);

// The answer as the question's buttons say it, in the user's language.
QString ResolutionText(Resolution resolution);

// The kept line that holds a field's value when both are kept.
QString KeptLineFor(int field, const QString &value);

// A sync that would delete more than 10 contacts of a side, and more than
// half of them, asks first.
bool DeletionNeedsQuestion(int deletions, int contactsOnThatSide);

// The answer to that question: carry the deletions over to the other side,
// keep the contacts on both sides (each is put back where it was deleted),
// or stop the sync before it changes anything.
enum class DeletionChoice { Delete, Restore, Cancel };

} // namespace SyncMerge
