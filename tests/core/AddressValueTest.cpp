#include "core/editor/AddressValue.h"

#include <QString>

#include <gtest/gtest.h>

using AddressValue::Components;

namespace {

Components components(std::initializer_list<const char *> texts)
{
    Components c;
    size_t i = 0;
    for (const char *t : texts)
        c[i++] = QString::fromUtf8(t);
    return c;
}

} // namespace

TEST(AddressValue, SplitFlattenAndJoin)
{
    const struct {
        const char *stored;
        Components boxes; // by position in the stored value
        const char *shown;
        const char *joined; // written back by OK without edits
    } cases[] = {
        {";;1 Main St;Springfield;IL;62701;USA", components({"", "", "1 Main St", "Springfield", "IL", "62701", "USA"}),
            "1 Main St Springfield IL 62701 USA", ";;1 Main St;Springfield;IL;62701;USA"},
        // Three imported components fill the first three boxes; OK writes seven.
        {"PO 7;Flat 2;High St", components({"PO 7", "Flat 2", "High St"}), "PO 7 Flat 2 High St",
            "PO 7;Flat 2;High St;;;;"},
        // Pieces after the seventh are not shown, so OK drops them.
        {"a;b;c;d;e;f;g;h;i", components({"a", "b", "c", "d", "e", "f", "g"}), "a b c d e f g h i", "a;b;c;d;e;f;g"},
        {";;;;;;", components({}), "", ";;;;;;"},
        {"", components({}), "", ";;;;;;"},
        // Inner runs of spaces stay; the ends are trimmed; components untrimmed.
        {" ;;2  Elm\\, Rd ;;; ;", components({" ", "", "2  Elm\\, Rd ", "", "", " ", ""}), "2  Elm\\, Rd",
            " ;;2  Elm\\, Rd ;;; ;"},
    };
    for (const auto &c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(AddressValue::Split(stored), c.boxes) << c.stored;
        EXPECT_EQ(AddressValue::Flatten(stored), QString::fromUtf8(c.shown)) << c.stored;
        EXPECT_EQ(AddressValue::Join(AddressValue::Split(stored)), QString::fromUtf8(c.joined)) << c.stored;
    }
}

// The stored form separates the parts by ";", so one typed in a box is
// kept as "," and every part stays in its own box.
TEST(AddressValue, SemicolonTypedInABoxStaysInThatComponent)
{
    Components boxes = components({"", "", "Unit 4;Dock Rd", "Hull"});
    const QString stored = AddressValue::Join(boxes);
    EXPECT_EQ(stored, ";;Unit 4,Dock Rd;Hull;;;");
    EXPECT_EQ(AddressValue::Split(stored), components({"", "", "Unit 4,Dock Rd", "Hull", "", "", ""}));
    EXPECT_EQ(AddressValue::Flatten(stored), "Unit 4,Dock Rd Hull");
}
