#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One line of a sync's report: what happened to one contact.
struct SyncEntry {
    enum class Kind {
        ReceivedNew, // a card new on the server came down
        UpdatedHere, // the server's edit replaced the contact here
        RestoredHere, // deleted here, edited on the server: it came back
        DeletedHere, // deleted on the server, so here too
        SentNew,
        SentChanged,
        RecreatedOnServer, // deleted on the server, edited here: sent again
        DeletedOnServer,
        Merged, // both sides edited it; fromHere and fromServer say which fields
        Asked, // a field both sides changed; detail is the answer
        Unchanged, // an upload found the server's card equal
        Failed, // detail is the server's answer
    };
    Kind kind = Kind::Failed;
    QString contact; // the name the list shows, or the card's address
    // Field indexes (InfoTypes::all()) a merge took from each side, or the
    // field asked about.
    std::vector<int> fromHere;
    std::vector<int> fromServer;
    QString detail;
};

// What a download, a sync or an upload did, for the status bar, the
// message at the end, the sync report and the command line.
struct SyncOutcome {
    int sentNew = 0;
    int sentChanged = 0;
    int deletedOnServer = 0;
    int received = 0; // new or changed contacts taken from the server
    int deletedHere = 0;
    int merged = 0;
    int unchanged = 0; // an upload found the server's card equal
    int failed = 0; // items that could not be sent or read
    QStringList problems; // one line per failed item
    QString error; // why the run stopped; empty when it ran to the end
    bool cancelled = false; // the user stopped it (a question or the progress line)
    bool loginRefused = false; // the server refused the user name or password
    std::vector<SyncEntry> entries; // per contact, in the order done

    bool complete() const { return error.isEmpty() && !cancelled; }
    int sent() const { return sentNew + sentChanged + deletedOnServer; }
    int conflicts() const;
    // "Sent: ... Received: ..." in the user's language.
    QString Summary() const;
    // "Synced with NAME: 3 received, 2 sent, 1 conflict." for the status bar.
    QString ShortSummary(const QString &bookName) const;
    SyncEntry &note(SyncEntry::Kind kind, const QString &contact, const QString &detail = {});
};
