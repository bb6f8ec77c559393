#pragma once

#include <QString>
#include <QStringMatcher>
#include <QStringView>

// A search text as an all-fields search looks for it: folded as the
// contacts' texts are (SearchFold), and, when it reads as a phone number,
// also as its digits alone, so "0170 555-01" finds "+49 170 55501".
class SearchQuery {
public:
    explicit SearchQuery(QStringView text);

    // Whether a contact's search text (SearchIndex) holds the query.
    bool MatchedBy(QStringView contactText) const;

    const QString &folded() const { return m_folded; }
    // Empty unless the text reads as a phone number.
    const QString &digits() const { return m_digits; }

private:
    QString m_folded;
    QString m_digits;
    // Built once per search: every contact is checked against the same
    // patterns.
    QStringMatcher m_foldedMatcher;
    QStringMatcher m_digitsMatcher;
};
