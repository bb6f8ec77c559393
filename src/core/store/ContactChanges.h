#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// Which contacts a connection wrote, in the order of its change count, so
// that a copy of stored data (the list, the search texts) can update the
// contacts written instead of reading the whole book again. The log holds a
// bounded number of entries: past that, or once the file changed outside
// the connection, the contacts written before are no longer known.
class ContactChanges {
public:
    struct Contact {
        int bookNo;
        int contactNo;
        friend bool operator==(const Contact &, const Contact &) = default;
        friend auto operator<=>(const Contact &, const Contact &) = default;
    };

    // A row of the contact is written while the change count stands at
    // `count` (a statement's rows all count when it completes).
    void note(qint64 count, Contact contact);
    // Nothing written before `count` is known any more.
    void forgetBefore(qint64 count);

    // The contacts written since the change count was `count`, sorted and
    // each once; nullopt when the log does not reach back that far.
    std::optional<std::vector<Contact>> since(qint64 count) const;

    // Entries kept before the log gives up on the oldest: far more than
    // edits between two loads, far fewer than an import's rows.
    static constexpr size_t kMaxEntries = 4096;

private:
    struct Entry {
        qint64 count;
        Contact contact;
    };
    std::vector<Entry> m_entries;
    qint64 m_from = 0; // the log holds every contact written since this count
};
