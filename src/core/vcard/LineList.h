#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <vector>

// An ordered list of text lines kept in one character buffer plus the end
// offset of each line. A large import holds millions of short lines; one
// QString per line would cost several times the text itself.
class LineList {
public:
    LineList() = default;
    LineList(std::initializer_list<QStringView> lines);

    static LineList fromStringList(const QStringList &lines);
    QStringList toStringList() const;

    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QStringView at(qsizetype i) const
    {
        const qsizetype begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
        return QStringView(m_text).mid(begin, m_ends[size_t(i)] - begin);
    }
    QStringView operator[](qsizetype i) const { return at(i); }

    void append(QStringView line);
    void append(const LineList &other);
    // Building a line piece by piece: add text to the line being built,
    // then end it. The open piece is not a line until endLine() runs.
    void appendToOpenLine(QStringView piece) { m_text.append(piece); }
    void endLine() { m_ends.push_back(m_text.size()); }
    // Drops an unfinished piece and every line from index `count` on.
    void truncate(qsizetype count);
    void clear();
    // Room for this many more characters and lines.
    void reserve(qsizetype chars, qsizetype lines = 0);

    // Characters of the unfinished piece (appendToOpenLine) not yet ended.
    qsizetype openLineSize() const { return m_text.size() - characterCount(); }
    // Characters held, line ends not counted.
    qsizetype characterCount() const { return m_ends.empty() ? 0 : m_ends.back(); }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};
