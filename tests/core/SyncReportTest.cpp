/*
 * Checks how SyncReport renders a SyncOutcome as human-readable text and as a JSON object for
 * scripts. sample() builds one outcome from counters and five per-contact entries added through
 * note(). note() returns a reference to the new entry, so field lists can be attached after it is
 * added. Text takes a callback that names fields, while Json writes the field names itself.
 */
#include "core/carddav/SyncReport.h"

#include "core/model/InfoTypes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

int field(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

// The counters are set directly and are independent of the entries noted below.
SyncOutcome sample()
{
    SyncOutcome o;
    o.received = 2;
    o.sentChanged = 1;
    o.merged = 1;
    o.failed = 1;
    o.note(SyncEntry::Kind::ReceivedNew, QStringLiteral("Ann Lee"));
    // The reference from note lets the Asked entry get its field; that field shows in the text
    // with the chosen answer and in the JSON as "field".
    o.note(SyncEntry::Kind::Asked, QStringLiteral("Bob Ray"), QStringLiteral("Keep both")).fromHere = {field("Title")};
    SyncEntry &merged = o.note(SyncEntry::Kind::Merged, QStringLiteral("Bob Ray"));
    merged.fromHere = {field("Title")};
    merged.fromServer = {field("Notes"), field("Phone1")};
    o.note(SyncEntry::Kind::RecreatedOnServer, QStringLiteral("Cy Orr"));
    // The third argument here is the server status that the text reports after "the server
    // answered".
    o.note(SyncEntry::Kind::Failed, QStringLiteral("Di Ng"), QStringLiteral("507"));
    return o;
}

} // namespace

TEST(SyncReport, TextSaysPerContactWhatHappenedAndWhichFieldsCameFromWhere)
{
    // The callback appends "!", which proves that Text names fields through it and not by itself.
    const QString text = SyncReport::Text(
        QStringLiteral("Work"), sample(), [](int f) { return InfoTypes::all()[size_t(f)] + QStringLiteral("!"); });
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), "Synced with Work: 3 received, 1 sent, 1 conflict, 1 failed.");
    // Only the presence of each line is checked, not its position after the heading.
    for (const char *line : {
             "Received new: Ann Lee",
             "Asked: Bob Ray (Title!, chosen: Keep both)",
             "Merged: Bob Ray (from here: Title!; from the server: Notes!, Phone1!)",
             "Re-created on the server (deleted there, changed here): Cy Orr",
             "Failed: Di Ng (the server answered 507)",
         })
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

TEST(SyncReport, JsonNamesActionsAndFieldsForScripts)
{
    // Entries appear in the order they were noted. Actions are named in lower camel case, error is
    // null when nothing was set, and a Failed entry's detail is written as "status".
    const QJsonObject json = SyncReport::Json(sample());
    EXPECT_EQ(json.value("received").toInt(), 2);
    EXPECT_TRUE(json.value("error").isNull());
    const QJsonArray contacts = json.value("contacts").toArray();
    ASSERT_EQ(contacts.size(), 5);
    EXPECT_EQ(contacts[0].toObject().value("action").toString(), "receivedNew");
    EXPECT_EQ(contacts[1].toObject().value("field").toString(), "Title");
    EXPECT_EQ(contacts[1].toObject().value("chosen").toString(), "Keep both");
    EXPECT_EQ(contacts[2].toObject().value("fromServer").toArray().size(), 2);
    EXPECT_EQ(contacts[3].toObject().value("action").toString(), "recreatedOnServer");
    EXPECT_EQ(contacts[4].toObject().value("status").toString(), "507");
}
