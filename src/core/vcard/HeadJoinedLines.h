#pragma once

#include "core/vcard/LineList.h"

#include <QString>
#include <QStringView>

#include <unordered_map>
#include <vector>

// The lines as the parser reads them: every property line whose head a
// fold cuts (no colon outside quotes before the next line, which begins
// with a blank: a fold inside the parameters or a quoted parameter value)
// joined with the lines that continue it. Each joined continuation line
// reads as a lone space, so line numbers stay as they were and the value
// reads the same.
//
// Only the joined lines are held apart; every other line is read from the
// lines given, which must outlive this object. A large file is therefore
// never copied for the few heads cut in it.
class HeadJoinedLines {
public:
    explicit HeadJoinedLines(const LineList &lines);

    qsizetype size() const { return m_lines.size(); }
    QStringView at(qsizetype i) const
    {
        if (m_changed.empty() || !m_changed[size_t(i)])
            return m_lines.at(i);
        return changedAt(i);
    }
    QStringView operator[](qsizetype i) const { return at(i); }

    // Whether any head was cut (and joined).
    bool anyJoined() const { return !m_joined.empty(); }

private:
    QStringView changedAt(qsizetype i) const;

    const LineList &m_lines;
    // Set for joined lines and their continuations; empty when none is.
    std::vector<bool> m_changed;
    std::unordered_map<qsizetype, QString> m_joined;
};
