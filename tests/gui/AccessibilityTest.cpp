// Every control of every window can be named by a screen reader: each
// carries an accessible name, taken from its label or caption.
#include "MainWindowFixture.h"
#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/ChooseBookDialog.h"
#include "gui/FeedbackDialog.h"
#include "gui/DuplicatesWindow.h"
#include "gui/AddressDialog.h"
#include "gui/ImportReportWindow.h"
#include "gui/ServerAccountDialog.h"
#include "gui/LanguageDialog.h"

#include <QAbstractButton>

namespace {

// The controls of the window without an accessible name, by object name
// (or class).
QStringList unnamedControls(const QWidget *window)
{
    QStringList unnamed;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (const QWidget *widget : std::as_const(widgets)) {
        if (AccessibleNames::IsControl(widget) && widget->accessibleName().trimmed().isEmpty())
            unnamed << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                       : widget->objectName());
    }
    return unnamed;
}

struct Accessibility : MainWindowFixture {
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        Translator::global().reset(); // the German pass's language
    }
};

} // namespace

TEST_F(Accessibility, EveryControlOfEveryWindowHasAName)
{
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        if (german) {
            form.reset();
            useShippedGerman();
            start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
        } else {
            start();
        }
        EXPECT_EQ(unnamedControls(form.get()), QStringList {});

        // Names come from the labels and captions, in the window's language.
        EXPECT_EQ(w("firstNameEdit")->accessibleName(), german ? "Vorname" : "First Name");
        EXPECT_EQ(w("suffixEdit")->accessibleName(), german ? "Namenszusatz" : "Suffix");
        EXPECT_EQ(w("homeAddressEdit")->accessibleName(), german ? "Adresse (privat)" : "Address (Home)");
        EXPECT_EQ(w("editHomeAddressButton")->accessibleName(), german ? "Adresse bearbeiten" : "Edit Address");
        EXPECT_EQ(w("saveButton")->accessibleName(), german ? "Speichern" : "Save");
        EXPECT_EQ(w("contactList")->accessibleName(), german ? "Kontakte" : "Contacts");

        // The windows the menus open.
        action("findDuplicatesAction")->trigger();
        settle();
        QWidget *duplicates = form->findChild<DuplicatesWindow *>();
        ASSERT_NE(duplicates, nullptr);
        EXPECT_EQ(unnamedControls(duplicates), QStringList {});
        duplicates->close();
        action("importReportAction")->trigger();
        settle();
        QWidget *report = form->findChild<ImportReportWindow *>();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(unnamedControls(report), QStringList {});
        report->close();

        // The dialogs, made as their commands make them.
        LanguageDialog language(ws(), form.get());
        EXPECT_EQ(unnamedControls(&language), QStringList {});
        AddressDialog address(form.get());
        EXPECT_EQ(unnamedControls(&address), QStringList {});
        FeedbackDialog feedback(ws().identity(), QStringLiteral("127.0.0.1"), form.get());
        EXPECT_EQ(unnamedControls(&feedback), QStringList {});
        ServerAccountDialog server(form.get());
        EXPECT_EQ(unnamedControls(&server), QStringList {});
        ChooseBookDialog books({QStringLiteral("Contacts"), QStringLiteral("Work")}, form.get());
        EXPECT_EQ(unnamedControls(&books), QStringList {});
    }
}
