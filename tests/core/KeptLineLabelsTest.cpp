/*
 * Tests how kept vCard lines are turned into caption and value pairs for the details panel, and
 * how Apple's wrapped labels become words. Each case's raw lines are joined into the stored form,
 * read back, and compared pair by pair in order.
 */
#include "core/editor/KeptLineLabels.h"

#include "core/merge/ContactFacts.h"
#include "core/vcard/KeptName.h"
#include "core/vcard/VCardProperty.h"

#include <gtest/gtest.h>

TEST(KeptLineLabels, LinesReadAsThePanelNamesThem)
{
    using R = KeptLineLabels::Readable;
    // An X-ABLabel names the other line of its group, whether it comes before or after it. The
    // upper-case X-ABLABEL spelling counts too, and a label whose group has no other line shows as
    // "Label". Escaped "\n" and "\," are decoded. Structured address parts are joined by spaces,
    // with empty parts dropped.
    const struct Case {
        const char *what;
        QStringList lines;
        std::vector<R> shown;
    } cases[] = {
        {"an Apple label names its group's line", {"item1.URL:http://example.com", "item1.X-ABLabel:_$!<HomePage>!$_"},
            {{"Home page", "http://example.com"}}},
        {"a label of the user's own on a phone", {"item2.TEL:+49 170 1234567", "item2.X-ABLabel:Zweithandy"},
            {{"Phone (Zweithandy)", "+49 170 1234567"}}},
        {"an Apple word on a phone", {"item3.X-ABLabel:_$!<Mobile>!$_", "item3.TEL:0170 1234567"},
            {{"Phone (Mobile)", "0170 1234567"}}},
        {"a date labelled as an anniversary", {"item4.X-ABDATE:2001-05-06", "item4.X-ABLABEL:_$!<Anniversary>!$_"},
            {{"Anniversary", "2001-05-06"}}},
        {"a label without a line of its group", {"item5.X-ABLabel:_$!<Other>!$_"}, {{"Label", "Other"}}},
        {"plain kept lines", {"NICKNAME:Mimi", "NOTE:a\\nb", "X-SOMETHING:x\\, y"},
            {{"Nickname", "Mimi"}, {"Notes", "a\nb"}, {"X-SOMETHING", "x, y"}}},
        {"the card's own FN shows its name only", {KeptName::Line("Joe Due", "f697d06c")},
            {{"Formatted name", "Joe Due"}}},
        {"not-duplicate marks are not shown", {NotDuplicateMark::Line("3491c058b91c5ec7"), "NICKNAME:Mimi"},
            {{"Nickname", "Mimi"}}},
        {"an Android custom line", {"X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Mimi;1;;;;;;;;;;;;;"},
            {{"Nickname", "Mimi"}}},
        {"a structured value", {"ADR;TYPE=HOME:;;1 Main St;Springfield;;62701;USA"},
            {{"Address", "1 Main St Springfield 62701 USA"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Join gives the stored form that ReadableLines expects, so the test reads lines as the
        // store keeps them.
        const std::vector<R> shown = KeptLineLabels::ReadableLines(KeptLines::Join(c.lines));
        // An ASSERT, so the index loop below never runs past the shorter list.
        ASSERT_EQ(shown.size(), c.shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].caption, c.shown[i].caption);
            EXPECT_EQ(shown[i].value, c.shown[i].value);
        }
    }
}

TEST(KeptLineLabels, AppleLabelsAreWords)
{
    // Known wrapped words become phrases such as "Home page" or "Work fax". An unknown word comes
    // back as the inner text. Unwrapped text or an empty inner word gives an empty string.
    EXPECT_EQ(KeptLineLabels::AppleLabel(u"_$!<HomePage>!$_"), "Home page");
    EXPECT_EQ(KeptLineLabels::AppleLabel(u"_$!<WorkFAX>!$_"), "Work fax");
    EXPECT_EQ(KeptLineLabels::AppleLabel(u"_$!<Sibling>!$_"), "Sibling"); // not known: the inner word
    EXPECT_EQ(KeptLineLabels::AppleLabel(u"Zweithandy"), "");
    EXPECT_EQ(KeptLineLabels::AppleLabel(u"_$!<>!$_"), "");
}
