/*
 * Tests the JSON export in two ways. One checks the string escaping through AppendString. The
 * other runs Write over a started workspace's active book and compares the whole output. One
 * contact is saved through the active-contact path, so it has a row for every type. Another gets
 * only the rows written one value at a time. An empty book is also exported.
 */
#include "core/cli/JsonExport.h"

#include "core/store/ContactReader.h"
#include "support/TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Starts from an empty string, so the result is only the quoted form that AppendString adds.
QString jsonString(const QString &text)
{
    QString out;
    JsonExport::AppendString(out, text);
    return out;
}

TEST(JsonExport, EscapesWhatJsonRequiresAndKeepsTheRest)
{
    struct Case {
        QString text;
        QString json;
    };
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("\"plain\"")},
        {QStringLiteral("a\"b\\c"), QStringLiteral("\"a\\\"b\\\\c\"")},
        {QStringLiteral("l1\r\nl2\tx"), QStringLiteral("\"l1\\r\\nl2\\tx\"")},
        {QString(QChar(1)) + QChar(0x1F) + QChar(0), QStringLiteral("\"\\u0001\\u001f\\u0000\"")},
        {QStringLiteral("Ä€😀/"), QStringLiteral("\"Ä€😀/\"")},
        {QString(QChar(0xD800)) + QLatin1Char('x') + QChar(0xDC00), QStringLiteral("\"\\ud800x\\udc00\"")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jsonString(c.text), c.json);
}

// A contact saved from the details panel has a row for every type, empty
// ones included; an imported one only rows for the values it had.
TEST(JsonExport, ListsStoredRowsInTypeOrderAndLeavesAbsentOnesOut)
{
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    ContactValues full;
    full.set(QStringLiteral("Photo"), QStringLiteral("AAAA"));
    full.set(QStringLiteral("LastName"), QStringLiteral("Zed"));
    full.set(QStringLiteral("FirstName"), QStringLiteral("Ann"));
    // Active contact number 0 is saved as a new contact; the expected output lists it as ContactNo
    // 1.
    ws.book().setActiveContactNo(0);
    ws.SaveActiveContact(full);
    ASSERT_TRUE(ws.openConnection());
    // Notes is written before FirstName, yet the expected Values list FirstName first: the export
    // follows type order, not write order.
    ws.SaveContactValue(ws.book().activeBookNo(), 2, QStringLiteral("Notes"), QStringLiteral("n"));
    ws.SaveContactValue(ws.book().activeBookNo(), 2, QStringLiteral("FirstName"), QStringLiteral("Bo"));
    // Reloads the book's list so the export sees both contacts.
    ASSERT_TRUE(ws.LoadNow());

    ContactReader reader(ws.database());
    JsonExport json(reader, ws.book().activeBookNo(), ws.book().list());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ExportFrame::Result r = json.Write(buffer, QStringLiteral("buffer"));
    ASSERT_TRUE(r.written) << r.error.toStdString();
    EXPECT_EQ(r.contacts, 2);

    QString ann
        = QStringLiteral("{\"ContactNo\": 1, \"FullName\": \"Ann Zed\", \"FullName2\": \"Zed, Ann\", \"Values\": {");
    // The lines values were read from are no data of the contact.
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (InfoTypes::all()[size_t(i)] == QLatin1String("SourceLines"))
            continue;
        if (i > 0)
            ann += QStringLiteral(", ");
        // Every type appears for Ann, with an empty string for those she has no value for, and
        // Photo carrying "AAAA".
        ann += QLatin1Char('"') + InfoTypes::all()[size_t(i)] + QStringLiteral("\": \"") + full[i] + QLatin1Char('"');
    }
    ann += QStringLiteral("}, \"Groups\": []}");
    // Entries are separated by ",\r\n" inside "[\r\n" ... "\r\n]\r\n". Bo has no last name, so
    // both full-name forms are just "Bo".
    const QString expected = QStringLiteral("[\r\n") + ann
        + QStringLiteral(",\r\n{\"ContactNo\": 2, \"FullName\": \"Bo\", \"FullName2\": \"Bo\", "
                         "\"Values\": {\"FirstName\": \"Bo\", \"Notes\": \"n\"}, \"Groups\": []}\r\n]\r\n");
    EXPECT_EQ(QString::fromUtf8(buffer.data()), expected);
}

TEST(JsonExport, AnEmptyListIsAnEmptyArray)
{
    testsupport::StartedWorkspace s;
    ASSERT_TRUE(s.ws.LoadNow());
    ContactReader reader(s.ws.database());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(
        JsonExport(reader, s.ws.book().activeBookNo(), s.ws.book().list()).Write(buffer, QStringLiteral("b")).written);
    // With no contacts the array has no inner line breaks.
    EXPECT_EQ(buffer.data(), QByteArray("[]\r\n"));
}

} // namespace
