/*
 * Tests how a CSV header line is recognised and how the fields of each row are mapped onto contact
 * value slots. The helpers reduce a mapped row to just its filled slots, keyed by type name, and
 * build field lists from '|'-separated text. Recognition is checked against the header line the
 * CSV writer gives for each layout and against hand-written lines. Each mapping case passes one
 * header through Recognise and then one row through Values, so the cases also show which column
 * wins when several feed one slot.
 */
#include "core/csv/CsvHeaderMap.h"

#include "core/csv/CsvWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using Stored = std::map<std::string, std::string>; // type -> value, only the non-empty ones

// Slot i holds the value of InfoTypes::all()[i]. The std::map sorts by type name, so a comparison
// does not depend on column order, and empty slots are left out.
Stored nonEmpty(const ContactValues &values)
{
    Stored s;
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (!values[i].isEmpty())
            s[InfoTypes::all()[size_t(i)].toStdString()] = values[i].toStdString();
    }
    return s;
}

// An empty text gives a single empty field, and "||" gives an empty field in between: "Ada
// Obi||Obi" becomes three fields with an empty middle.
QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

TEST(CsvHeaderMap, RecognisesHeaderLines)
{
    // Each layout's header is rebuilt with '|' as the separator so that split can cut it back into
    // captions.
    const struct {
        QStringList fields;
        bool header;
    } cases[] = {
        {CsvWriter(CsvLayout::Default, u'|', ExportFormat::Encoding::Utf8).HeaderLine().split(u'|'), true},
        {CsvWriter(CsvLayout::Google, u'|', ExportFormat::Encoding::Utf8).HeaderLine().split(u'|'), true},
        {CsvWriter(CsvLayout::Outlook, u'|', ExportFormat::Encoding::Utf8).HeaderLine().split(u'|'), true},
        {CsvWriter(CsvLayout::Yahoo, u'|', ExportFormat::Encoding::Utf8).HeaderLine().split(u'|'), true},
        {split(" first | Last "), true}, // trimmed, case ignored
        {split("Name|Smith|Anna"), false}, // one caption only
        {split("Notes"), false},
        {split("Ada Obi|Ada||Obi"), false},
        {split("Display Name|Primary Email"), true}, // native captions count too
        {split("Address 7 - City|E-mail 2 - Value"), true},
        {split("E-mail 4 - Value|Address 0 - City|Phone - Value"), false}, // numbers outside the tables
        {split("Birth Year|Birth Month"), true},
        {split("x|y|z"), false},
        {QStringList {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fields.join(QLatin1Char('|')).toStdString());
        // Recognise gives an empty optional when the line is not taken for a header, and the case
        // expects exactly that.
        EXPECT_EQ(CsvHeaderMap::Recognise(c.fields).has_value(), c.header);
    }
}

TEST(CsvHeaderMap, MapsColumnsByCaption)
{
    // Address slots hold seven ';'-separated parts in vCard ADR order: PO box, extended, street,
    // locality, region, postal code, country. A ';' inside a part becomes a space, so "5 Allen
    // Ave; Flat 2" is stored as "5 Allen Ave  Flat 2". Birth parts become "1979-05-04" with a year
    // or "--12-31" without one. A missing day or a non-numeric part gives no birthday.
    const struct {
        const char *name;
        const char *header;
        const char *row;
        Stored expected;
    } cases[] = {
        {"own captions in any order", "NOTES|email2|LAST|FIRST", "n|e2|L|F",
            {{"Notes", "n"}, {"Email2", "e2"}, {"LastName", "L"}, {"FirstName", "F"}}},
        {"full name only without a first name", "FULL|FIRST|LAST", "Ada Obi||Obi",
            {{"FirstName", "Ada Obi"}, {"LastName", "Obi"}}},
        {"first name wins over the full name", "Name|Given Name", "Ada Obi|Ada", {{"FirstName", "Ada"}}},
        {"full name with no first-name column", "Display Name|Primary Email", "Ada Obi|a@x",
            {{"FirstName", "Ada Obi"}, {"Email1", "a@x"}}},
        {"own meaning wins for shared captions", "Home Phone|Business Phone|Mobile Phone", "h|b|m",
            {{"Phone1", "h"}, {"Phone2", "b"}, {"Phone3", "m"}}},
        {"taken phone slot moves to the first free one", "Mobile Phone|Mobile Number|Work Phone", "m1|m2|w",
            {{"Phone1", "m1"}, {"Phone2", "m2"}, {"Phone3", "w"}}},
        {"no free slot: dropped", "PHONE1|PHONE2|PHONE3|Other Phone", "1|2|3|4",
            {{"Phone1", "1"}, {"Phone2", "2"}, {"Phone3", "3"}}},
        {"e-mails by number, the fourth is unknown", "E-mail 3 - Value|E-mail 1 - Value|E-mail 4 - Value", "c|a|d",
            {{"Email3", "c"}, {"Email1", "a"}}},
        {"taken value slot: left one wins", "Company|Organization Name|Job Title|Organization 1 - Title",
            "Acme|Other|Boss|Chief", {{"Organization", "Acme"}, {"Title", "Boss"}}},
        {"name parts", "Title|First Name|Middle Name|Last Name|Suffix", "Dr.|Ada|N.|Obi|Jr.",
            {{"Prefix", "Dr."}, {"FirstName", "Ada"}, {"MiddleName", "N."}, {"LastName", "Obi"}, {"Suffix", "Jr."}}},
        {"unknown columns skipped", "FIRST|Gender|Private|LAST", "Ada|Female|False|Obi",
            {{"FirstName", "Ada"}, {"LastName", "Obi"}}},
        {"address parts build the stored form", "Home Street|Home City|Home Postal Code|Home Address PO Box",
            "5 Allen Ave; Flat 2|Ikeja|100271|PMB 9", {{"Address", "PMB 9;;5 Allen Ave  Flat 2;Ikeja;;100271;"}}},
        {"work parts and whole home address", "Business Street|Business Street 2|Business City|Home Address",
            "3 Creek Rd|Block B|Apapa|14 Allen Avenue Ikeja",
            {{"AddressWork", ";Block B;3 Creek Rd;Apapa;;;"}, {"Address", "14 Allen Avenue Ikeja"}}},
        {"street-only column fills the street without a street column",
            "Home Address|Home Address 2|Home City|Home ZipCode|Home Country", "5 Allen Ave|Flat 2|Ikeja|100271|NG",
            {{"Address", ";Flat 2;5 Allen Ave;Ikeja;;100271;NG"}}},
        {"formatted column ignored beside a street column", "Address 1 - Formatted|Address 1 - Street|Address 1 - City",
            "5 Allen Ave\r\nIkeja|5 Allen Ave|Ikeja", {{"Address", ";;5 Allen Ave;Ikeja;;;"}}},
        {"formatted column alone is the own layout's whole address", "Address 1 - Formatted|Address 2 - Formatted",
            "5 Allen Ave Ikeja|3 Creek Rd Apapa",
            {{"Address", "5 Allen Ave Ikeja"}, {"AddressWork", "3 Creek Rd Apapa"}}},
        {"type picks the slot", "Address 1 - Type|Address 1 - City|Address 2 - Label|Address 2 - City",
            "Work|Apapa|* home|Ikeja", {{"AddressWork", ";;;Apapa;;;"}, {"Address", ";;;Ikeja;;;"}}},
        {"untyped: first home, second work, third nowhere",
            "Address 1 - City|Address 2 - City|Address 3 - City|Address 3 - Type", "A|B|C|Other",
            {{"Address", ";;;A;;;"}, {"AddressWork", ";;;B;;;"}}},
        {"both typed work: the later is dropped", "Address 1 - Type|Address 1 - City|Address 2 - Type|Address 2 - City",
            "Work|A|Work|B", {{"AddressWork", ";;;A;;;"}}},
        {"birth parts with a year", "Birth Year|Birth Month|Birth Day|FIRST", "1979|5|4|Ada",
            {{"Birthday", "1979-05-04"}, {"FirstName", "Ada"}}},
        {"birth parts without a year", "Birth Year|Birth Month|Birth Day", "|12|31", {{"Birthday", "--12-31"}}},
        {"birth parts without a day", "Birth Year|Birth Month|Birth Day", "1979|5|", {}},
        {"birth parts that are no numbers", "Birth Year|Birth Month|Birth Day", "1979|May|4", {}},
        {"a birthday column wins over the parts", "BDAY|Birth Month|Birth Day", "4 May|5|4", {{"Birthday", "4 May"}}},
        {"fields past the header are ignored, missing ones empty", "FIRST|LAST", "Ada", {{"FirstName", "Ada"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every header here must be recognised, so ASSERT stops the case before Values is called
        // on an empty optional.
        const std::optional<CsvHeaderMap> map = CsvHeaderMap::Recognise(split(c.header));
        ASSERT_TRUE(map.has_value());
        EXPECT_EQ(nonEmpty(map->Values(split(c.row))), c.expected);
    }
    // A row with more fields than the header has columns keeps only the first two, "Ada" and
    // "Obi".
    const std::optional<CsvHeaderMap> map = CsvHeaderMap::Recognise(split("FIRST|LAST"));
    EXPECT_EQ(nonEmpty(map->Values(split("Ada|Obi|extra|more"))), (Stored {{"FirstName", "Ada"}, {"LastName", "Obi"}}));
}

} // namespace
