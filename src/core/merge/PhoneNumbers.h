#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <string>
#include <vector>

// Phone numbers compared as numbers: two numbers are one when both parse
// (libphonenumber) to the same E.164 number. A number without a country
// code is read as a number of the default region, the user's locale's
// territory; one with a country code keeps its own. A number that does not
// parse matches only a number of the same digits, all of them.
//
// Parsing is slow (tens of microseconds a number), and a book can hold
// hundreds of thousands of numbers, almost all of them unlike any other.
// So a search first notes every number (Note), then asks for keys: a
// number whose last seven digits no other noted number shares can match
// nothing, and gets a key of its own without being parsed.
class PhoneNumbers {
public:
    // `region` is an ISO 3166 code ("PL"); empty or unknown reads national
    // numbers as unparseable.
    explicit PhoneNumbers(const QString &region = UserRegion());

    // The territory of the default locale, "" when it has none.
    static QString UserRegion();

    // The comparison key: "+48601234567" for a number that parses, "#"
    // and all its digits for one that does not, "~" and all its digits for
    // a noted number that shares its last digits with no other. Empty for
    // fewer than six digits: short numbers are too common to name one
    // person.
    QString Key(QStringView number);

    // Notes a number that a later Key() of the same search may be asked for.
    void Note(QStringView number);

    // The number with its country code, in E.164 form, or an empty text
    // when it does not parse.
    QString E164(QStringView number) const;

private:
    struct Digits {
        QString digits; // ASCII digits of any script's digits, a "(0)" left out
        bool plain = true; // only digits, blanks and the usual punctuation
    };
    static Digits digitsOf(QStringView number);
    static int tailOf(QStringView digits);
    // Parsed or not, the key and the tail that a parse gives.
    QString parsedKey(QStringView number, const Digits &d);
    // Whether the tail of a plain number's digits is the tail of the E.164
    // form it parses to, so that noting needs no parse.
    static bool tailIsKept(const Digits &d);

    std::string m_region;
    QHash<QString, QString> m_parsed; // number as given -> key
    std::vector<unsigned char> m_tails; // noted numbers per tail, up to 2
    bool m_noted = false;
};
