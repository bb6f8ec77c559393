/*
 * Folds a query once and matches it against contact texts, falling back to a digits match for
 * phone-like queries.
 */
#include "core/search/SearchQuery.h"

#include "core/search/SearchFold.h"

SearchQuery::SearchQuery(QStringView text)
    : m_folded(SearchFold::Fold(text)),
      m_digits(SearchFold::IsPhoneLike(text) ? SearchFold::Digits(text) : QString()),
      m_foldedMatcher(m_folded, Qt::CaseSensitive),
      m_digitsMatcher(m_digits, Qt::CaseSensitive)
{
}

bool SearchQuery::MatchedBy(QStringView contactText) const
{
    // The digits test runs only when the query read as a phone number.
    if (m_foldedMatcher.indexIn(contactText) >= 0)
        return true;
    // The contact's text ends with the digits of its phone numbers.
    return !m_digits.isEmpty() && m_digitsMatcher.indexIn(contactText) >= 0;
}
