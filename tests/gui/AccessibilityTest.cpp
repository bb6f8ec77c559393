// Every control of every window can be named by a screen reader: each
// carries an accessible name, taken from its label or caption.
#include "AppFormFixture.h"
#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/TChooseBookForm.h"
#include "gui/TFeedbackForm.h"
#include "gui/TFindDuplicatesForm.h"
#include "gui/TFormAddress.h"
#include "gui/TImportReportForm.h"
#include "gui/TServerBookForm.h"
#include "gui/TTranslateForm.h"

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

struct Accessibility : AppFormFixture {
    void TearDown() override
    {
        AppFormFixture::TearDown();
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
        EXPECT_EQ(w("Edit1")->accessibleName(), german ? "Vorname" : "First Name");
        EXPECT_EQ(w("Edit20")->accessibleName(), german ? "Namenszusatz" : "Suffix");
        EXPECT_EQ(w("Edit4")->accessibleName(), german ? "Adresse (privat)" : "Address (Home)");
        EXPECT_EQ(w("ButtonEditAdr1")->accessibleName(), german ? "Adresse bearbeiten" : "Edit Address");
        EXPECT_EQ(w("ButtonSave")->accessibleName(), german ? "Speichern" : "Save");
        EXPECT_EQ(w("ListView1")->accessibleName(), german ? "Kontakte" : "Contacts");

        // The windows the menus open.
        action("FindDuplicates2")->trigger();
        settle();
        QWidget *duplicates = form->findChild<TFindDuplicatesForm *>();
        ASSERT_NE(duplicates, nullptr);
        EXPECT_EQ(unnamedControls(duplicates), QStringList {});
        duplicates->close();
        action("ImportReport1")->trigger();
        settle();
        QWidget *report = form->findChild<TImportReportForm *>();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(unnamedControls(report), QStringList {});
        report->close();

        // The dialogs, made as their commands make them.
        TTranslateForm language(ws(), form.get());
        EXPECT_EQ(unnamedControls(&language), QStringList {});
        TFormAddress address(form.get());
        EXPECT_EQ(unnamedControls(&address), QStringList {});
        TFeedbackForm feedback(ws().identity(), QStringLiteral("127.0.0.1"), form.get());
        EXPECT_EQ(unnamedControls(&feedback), QStringList {});
        TServerBookForm server(form.get());
        EXPECT_EQ(unnamedControls(&server), QStringList {});
        TChooseBookForm books({QStringLiteral("Contacts"), QStringLiteral("Work")}, form.get());
        EXPECT_EQ(unnamedControls(&books), QStringList {});
    }
}
