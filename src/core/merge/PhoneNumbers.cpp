#include "core/merge/PhoneNumbers.h"

#include <QLocale>

#include <phonenumbers/phonenumberutil.h>

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr qsizetype kFewestDigits = 6;
constexpr qsizetype kTailDigits = 7;
// A plain number of this many digits or more holds the last seven digits
// of its number even when a trunk prefix or country code stands before a
// short national number; shorter ones are parsed when noted.
constexpr qsizetype kKeptTailDigits = 9;

bool isPlainPunctuation(char16_t u)
{
    switch (u) {
    case u' ':
    case u'\t':
    case u'-':
    case u'.':
    case u'(':
    case u')':
    case u'/':
    case u'\u00A0':
    case u'\u202F':
    case u'\u2212':
        return true;
    default:
        return u >= u'\u2010' && u <= u'\u2015'; // hyphens and dashes
    }
}

} // namespace

PhoneNumbers::PhoneNumbers(const QString &region) : m_region(region.isEmpty() ? "ZZ" : region.toStdString())
{
}

QString PhoneNumbers::UserRegion()
{
    const QLocale locale;
    if (locale.territory() == QLocale::AnyTerritory)
        return QString();
    return QLocale::territoryToCode(locale.territory());
}

PhoneNumbers::Digits PhoneNumbers::digitsOf(QStringView number)
{
    Digits d;
    d.digits.reserve(number.size());
    bool plus = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c.isDigit()) {
            d.digits += QChar(u'0' + c.digitValue());
        } else if (c == u'+' && d.digits.isEmpty() && !plus) {
            plus = true;
        } else if (plus && c == u'(' && number.sliced(i).startsWith(u"(0)")) {
            i += 2; // "+49 (0)30": the trunk zero that international forms leave out
        } else if (!isPlainPunctuation(c.unicode())) {
            d.plain = false;
        }
    }
    return d;
}

int PhoneNumbers::tailOf(QStringView digits)
{
    int tail = 0;
    for (const QChar c : digits.last(std::min(digits.size(), kTailDigits)))
        tail = tail * 10 + (c.unicode() - u'0');
    return tail;
}

bool PhoneNumbers::tailIsKept(const Digits &d)
{
    return d.plain && d.digits.size() >= kKeptTailDigits;
}

QString PhoneNumbers::parsedKey(QStringView number, const Digits &d)
{
    const QString given = number.toString();
    if (const auto it = m_parsed.constFind(given); it != m_parsed.constEnd())
        return *it;
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    PhoneNumber parsed;
    QString key;
    if (util.Parse(given.toStdString(), m_region, &parsed) == PhoneNumberUtil::NO_PARSING_ERROR) {
        std::string e164;
        util.Format(parsed, PhoneNumberUtil::E164, &e164);
        key = QString::fromStdString(e164);
    } else {
        key = u'#' + d.digits;
    }
    m_parsed.insert(given, key);
    return key;
}

void PhoneNumbers::Note(QStringView number)
{
    const Digits d = digitsOf(number);
    if (d.digits.size() < kFewestDigits)
        return;
    if (m_tails.empty())
        m_tails.assign(10'000'000, 0);
    m_noted = true;
    const int tail = tailIsKept(d) ? tailOf(d.digits) : tailOf(QStringView(parsedKey(number, d)).sliced(1));
    if (m_tails[size_t(tail)] < 2)
        ++m_tails[size_t(tail)];
}

QString PhoneNumbers::Key(QStringView number)
{
    const Digits d = digitsOf(number);
    if (d.digits.size() < kFewestDigits)
        return QString();
    if (m_noted && tailIsKept(d) && m_tails[size_t(tailOf(d.digits))] < 2)
        return u'~' + d.digits;
    return parsedKey(number, d);
}
