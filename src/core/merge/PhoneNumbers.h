#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <string>
#include <unordered_map>
#include <vector>

// Phone numbers compared as numbers: two numbers are one when both parse
// (libphonenumber) to the same E.164 number. A number without a country
// code is read as a number of the default region, the user's locale's
// territory; one with a country code keeps its own. A number that does not
// parse matches only a number of the same digits, all of them.
//
// Parsing is slow (tens of microseconds a number), and a book can hold
// hundreds of thousands of numbers, almost all of them unlike any other.
// So a search first notes every number (Note), then asks for keys (Key):
// - a number whose last seven digits no other noted number shares can match
//   nothing, and gets a key of its own without being parsed;
// - a number written only with digits, a leading "+" and the punctuation
//   the parser skips parses by its "+" and digits alone, so each such
//   text is parsed once however it is written;
// - numbers that differ only in their last four digits take the parser's
//   decisions alike (the region, the trunk prefix: number plans decide by
//   leading digits and length), so of those one is parsed and the others'
//   forms follow from it. A number whose form so found no other noted
//   number shares gets it as its key; two that share one are both parsed,
//   so a match always rests on two parses.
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

private:
    // What one pass over a number gives.
    struct Digits {
        QVarLengthArray<char16_t, 24> digits; // ASCII digits of any script's digits, a "(0)" left out
        bool plain = true; // only digits, blanks and the usual punctuation
        // "+" (when the number starts with one) and the ASCII digits, when
        // the parse depends on nothing else; empty otherwise.
        QVarLengthArray<char, 24> parserText;
    };
    // A noted number's found form, counted once all numbers are noted.
    struct Noted {
        quint64 shape = 0;
        int last = 0;
        int tail = 0;
        bool tailKept = false;
    };
    static Digits digitsOf(QStringView number);
    static int tailOf(const Digits &d);
    // Whether the tail of a plain number's digits is the tail of the E.164
    // form it parses to, so that noting needs no parse.
    static bool tailIsKept(const Digits &d);
    // The parser text without its last four digits as a number ("shape"),
    // and those digits; false for a number without a found form.
    static bool shapeOf(const Digits &d, quint64 &shape, int &last);
    static QString keyOf(char16_t mark, const Digits &d);

    // The key a parse gives, parsed once per parser text (or number as
    // given, for other numbers).
    QString parsedKey(QStringView number, const Digits &d);
    // The E.164 form, empty when the text does not parse; parsed once.
    const std::string &e164Of(const std::string &text, const std::string &cacheKey);
    // The number in m_starts of the E.164 form's start that the parse of a
    // number of this shape gives, -1 when that parse failed or its form
    // did not end in the number's last four digits.
    int startOf(quint64 shape, int last);
    static std::string parserTextOf(quint64 shape, int last);
    // The found form: the start's number and the last four digits.
    static qint64 formOf(int start, int last) { return qint64(start) * 10'000 + last; }
    QString foundKey(qint64 form) const;
    // The key of a number that may match another.
    QString matchingKey(QStringView number, const Digits &d);
    // Counts the found forms of the noted numbers that may match another.
    void countFoundForms();
    bool tailShared(int tail) const;

    std::string m_region;
    std::unordered_map<std::string, std::string> m_parsed; // parser text (or "\x01" and the number) -> E.164
    QHash<quint64, int> m_shapes; // shape -> start, or -1
    std::unordered_map<std::string, int> m_startNumbers; // E.164 start -> its index in m_starts
    std::vector<std::string> m_starts;
    QHash<qint64, int> m_found; // found form -> noted numbers with it
    std::vector<Noted> m_notedForms;
    // Tails noted once and noted twice or more, a bit per tail.
    std::vector<quint64> m_once;
    std::vector<quint64> m_twice;
    bool m_noted = false;
    bool m_counted = false;
};
