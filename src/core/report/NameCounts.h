#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// Counts per property name or column caption. A file holds few distinct
// names, so a short list with the last hit remembered is cheaper than a hash
// that needs a string built for every lookup.
class NameCounts {
public:
    using Entry = std::pair<QString, qint64>;

    // Counts `name` once; ASCII letters are compared and kept upper-cased.
    void add(QStringView name, qint64 n = 1);

    bool isEmpty() const { return m_counts.empty(); }
    qint64 total() const;
    qint64 count(QStringView name) const;
    // The names in ascending order, each with its count.
    std::vector<Entry> sorted() const;

private:
    qsizetype find(QStringView name) const;

    std::vector<Entry> m_counts;
    mutable size_t m_last = 0;
};
