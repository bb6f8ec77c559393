// The window without a mouse: the menus open with Alt and a letter or F10,
// Tab leaves the list, Down leads from the search box into the list, and
// every dialog button has a letter of its own. Every step is a key event
// sent where the keyboard would send it.
#include "MainWindowFixture.h"
#include "core/i18n/MnemonicText.h"
#include "core/i18n/Translator.h"
#include "gui/FileDialogs.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace {

// Where a key goes: an open menu, else a modal dialog, else the widget
// with the focus.
QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

// The captions of the buttons of a window that have one.
QStringList buttonCaptions(QWidget *window)
{
    QStringList captions;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty() && button->isVisible())
            captions << button->text();
    }
    return captions;
}

// Each caption has a mnemonic and no two share one.
void expectDistinctMnemonics(const QStringList &captions)
{
    QSet<QChar> letters;
    for (const QString &caption : captions) {
        const auto letter = MnemonicText::Of(caption);
        EXPECT_TRUE(letter.has_value()) << caption.toStdString();
        if (letter)
            letters.insert(*letter);
    }
    EXPECT_EQ(letters.size(), captions.size()) << captions.join(u' ').toStdString();
}

// Presses Alt and the mnemonic of the window's button with this caption.
void pressButtonOf(QWidget *window, const QString &caption)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (QString(button->text()).remove(u'&') != caption)
            continue;
        const auto letter = MnemonicText::Of(button->text());
        ASSERT_TRUE(letter.has_value()) << caption.toStdString();
        // Shortcuts reach the active window only; a slow machine may still
        // be handing activation over.
        QTRY_COMPARE(QApplication::activeWindow(), window);
        press(Qt::Key(letter->unicode()), Qt::AltModifier);
        EXPECT_TRUE(button->isDown() || !window->isVisible()) << "Alt+" << caption.toStdString() << " did not press it";
        return;
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

// Runs `act` on the next modal dialog once it is shown and active: the
// keys that open it come after this call, and the dialog's own loop runs
// the check. A dialog that the keys leave open is failed and closed, so
// the test cannot hang in it.
void onModal(std::function<void(QWidget *)> act)
{
    auto *poll = new QTimer(qApp);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, clock] {
        QWidget *dialog = QApplication::activeModalWidget();
        const bool late = clock.elapsed() > 10000;
        if ((!dialog || !dialog->isVisible()) && !late)
            return;
        poll->stop();
        poll->deleteLater();
        ASSERT_FALSE(late) << "no dialog was opened";
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        act(dialog);
        QPointer<QWidget> open(dialog);
        QTimer::singleShot(10000, open, [open] {
            if (!open->isVisible())
                return;
            ADD_FAILURE() << "the keys left the dialog open";
            open->close();
        });
    });
    poll->start(10);
}

struct Keyboard : MainWindowFixture {
    void startFocused(const QByteArray &settingsIni = {})
    {
        start(settingsIni);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // The menu that Alt with this letter (or another key) opens.
    QMenu *menuOpenedBy(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
    {
        press(key, modifiers);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    // Moves down the open menu, as a user watching it would, until the item
    // is highlighted, and chooses it.
    void chooseInMenu(QMenu *menu, const char *item)
    {
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 20 && menu->activeAction() != action(item); ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), action(item));
        press(Qt::Key_Return);
    }

    // Waits for the dialog to close and gives the window back the keyboard,
    // as the window manager does (the offscreen platform does not).
    void dialogClosed()
    {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void closeMenus()
    {
        while (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
        press(Qt::Key_Escape); // leaves the menu bar
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        Translator::global().reset();
    }
};

} // namespace

TEST_F(Keyboard, TopMenusOpenWithAltAndTheirLetterOrF10)
{
    const struct {
        const char *language; // empty: English
        Qt::Key letters[4]; // File, Edit, Settings, Help
        const char *titles[4];
    } cases[] = {
        {"", {Qt::Key_F, Qt::Key_E, Qt::Key_S, Qt::Key_H}, {"&File", "&Edit", "&Settings", "&Help"}},
        {"German", {Qt::Key_D, Qt::Key_B, Qt::Key_E, Qt::Key_H}, {"&Datei", "&Bearbeiten", "&Einstellungen", "&Hilfe"}},
    };
    const char *const menus[] = {"fileMenu", "editMenu", "settingsMenu", "helpMenu"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        if (*c.language) {
            useShippedGerman();
            startFocused("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
        } else {
            startFocused();
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w<QMenu>(menus[i])->title(), QString::fromUtf8(c.titles[i]));
            EXPECT_EQ(menuOpenedBy(c.letters[i]), w<QMenu>(menus[i])) << menus[i];
            closeMenus();
        }
        EXPECT_EQ(menuOpenedBy(Qt::Key_F10, Qt::NoModifier), w<QMenu>("fileMenu"));
        closeMenus();
        form.reset();
        Translator::global().reset();
    }
}

// Settings, Sort, Last Name: the menu opens on its first item, Right opens
// the submenu, Down and Enter choose.
TEST_F(Keyboard, AMenuCommandIsReachedWithKeysOnly)
{
    startFocused();
    seed({{"Ann", "", "Zed"}, {"Bob", "", "Ash"}});
    ASSERT_EQ(menuOpenedBy(Qt::Key_S), w<QMenu>("settingsMenu"));
    press(Qt::Key_Right);
    ASSERT_EQ(QApplication::activePopupWidget(), w<QMenu>("sortMenu"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(action("sortByLastNameAction")->isChecked());
    EXPECT_EQ(ws().settings().Sort(), "LastName");
    EXPECT_EQ(captions(), (QStringList {"Ash, Bob", "Zed, Ann"}));
}

TEST_F(Keyboard, TabLeavesTheListBothWays)
{
    startFocused();
    seed({{"Ann"}, {"Bob"}, {"Cy"}});
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        list()->setFocus(Qt::OtherFocusReason);
        list()->selectRow(1);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), list());
        press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_NE(QApplication::focusWidget(), list());
        EXPECT_EQ(list()->currentIndex().row(), 1); // the selection stayed
    }
}

TEST_F(Keyboard, DownInTheSearchBoxMovesToTheList)
{
    startFocused();
    seed({{"Ann", "", "Lee"}, {"Bob", "", "Ray"}, {"Cid", "", "Moe"}});

    // Ctrl+F, Down: the first row is chosen and shown.
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), w<QLineEdit>("searchEdit"));
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list());
    EXPECT_EQ(list()->currentIndex().row(), 0);
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Ann");
    press(Qt::Key_Down);
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Bob");

    // A search started with Enter: the box keeps the keys (Ctrl+A selects
    // its text, not every contact), and Down chooses the first row found.
    press(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(w<QLineEdit>("searchEdit"), "moe");
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), w<QLineEdit>("searchEdit"));
    EXPECT_EQ(captions(), QStringList {"Cid Moe"});
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w<QLineEdit>("searchEdit")->selectedText(), "moe");
    EXPECT_FALSE(list()->selectionModel()->hasSelection());
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list());
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Cid");
}

// The real question, not the test hook: its buttons carry letters, and
// Alt with one of them answers.
TEST_F(Keyboard, TheExitQuestionIsAnsweredWithAltAndALetter)
{
    const struct {
        const char *language;
        QStringList captions; // as shown, with their marks
    } cases[] = {
        {"", {"&Yes", "&No", "&Cancel"}},
        {"German", {"&Ja", "&Nein", "&Abbrechen"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        MessageDialogs::SetTestHandler(nullptr);
        if (*c.language) {
            useShippedGerman();
            startFocused("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
        } else {
            startFocused();
        }
        ws().book().setUnsavedChanges(true);
        const QString cancel = QString(c.captions[2]).remove(u'&');
        const QString no = QString(c.captions[1]).remove(u'&');

        QStringList seen;
        onModal([&](QWidget *box) {
            seen = buttonCaptions(box);
            // Choices carry no icon of a standard button's meaning.
            for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
                EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
            pressButtonOf(box, cancel);
        });
        press(Qt::Key_Q, Qt::ControlModifier);
        dialogClosed();
        EXPECT_EQ(seen, c.captions);
        EXPECT_TRUE(form->isVisible()); // Cancel keeps the window

        onModal([&](QWidget *box) { pressButtonOf(box, no); });
        press(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!form->isVisible()); // No closes it
        form.reset();
        Translator::global().reset();
    }
}

// Every dialog the window opens: the buttons have distinct letters, and
// the keys close the dialog again.
TEST_F(Keyboard, EveryDialogButtonHasAMnemonic)
{
    startFocused();
    seed({{"Ann", "", "Lee"}});
    list()->selectRow(0);
    settle();

    // The address editor, opened by a key in the address box: Alt+C cancels.
    w<QLineEdit>("homeAddressEdit")->setFocus(Qt::OtherFocusReason);
    QStringList address;
    onModal([&](QWidget *dialog) {
        address = buttonCaptions(dialog);
        pressButtonOf(dialog, "Cancel");
    });
    press(Qt::Key_Space);
    dialogClosed();
    EXPECT_EQ(address, (QStringList {"&OK", "&Cancel"}));

    // The Help menu's windows.
    const struct {
        const char *item;
        QStringList captions;
        const char *close; // a button caption, or empty for Escape
    } dialogs[] = {
        {"aboutAction", {"&OK", "&Info"}, "OK"},
        {"languageAction", {"&OK", "&Cancel"}, "Cancel"},
        {"sendFeedbackAction", {"&Send"}, ""},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.item);
        QStringList seen;
        onModal([&](QWidget *dialog) {
            seen = buttonCaptions(dialog);
            if (*d.close)
                pressButtonOf(dialog, QString::fromLatin1(d.close));
            else
                press(Qt::Key_Escape);
        });
        chooseInMenu(menuOpenedBy(Qt::Key_H), d.item);
        dialogClosed();
        EXPECT_EQ(seen, d.captions);
        expectDistinctMnemonics(seen);
    }

    // The import report, a window of its own: Alt+C closes it.
    chooseInMenu(menuOpenedBy(Qt::Key_F), "importReportAction");
    auto *report = w<QWidget>("ImportReportForm");
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(report));
    EXPECT_EQ(buttonCaptions(report), (QStringList {"&Save As...", "&Close"}));
    pressButtonOf(report, "Close");
    QTRY_VERIFY(!report->isVisible());
}

// Under German, Qt's own dialogs speak German too: the file dialog that
// Ctrl+O opens has its Cancel button in German.
TEST_F(Keyboard, QtsOwnDialogsFollowTheChosenLanguage)
{
    FileDialogs::SetTestHandler(nullptr);
    useShippedGerman();
    startFocused("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    QString cancel;
    onModal([&](QWidget *dialog) {
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        press(Qt::Key_Escape);
    });
    press(Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    EXPECT_EQ(cancel.remove(u'&'), "Abbrechen");
}

// Every menu item has a letter of its own within its menu, in every
// language: Alt+H, then the letter of "Language..." opens the language
// window, which Escape closes.
TEST_F(Keyboard, MenuItemsAreChosenByTheirLetters)
{
    for (const char *language : {"", "German"}) {
        SCOPED_TRACE(language);
        if (*language) {
            useShippedGerman();
            startFocused("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
        } else {
            startFocused();
        }
        for (QMenu *menu : form->findChild<QMenuBar *>()->findChildren<QMenu *>()) {
            SCOPED_TRACE(menu->objectName().toStdString());
            QStringList captions;
            for (QAction *item : menu->actions()) {
                if (!item->isSeparator())
                    captions << item->text();
            }
            expectDistinctMnemonics(captions);
        }

        const auto letter = MnemonicText::Of(action("languageAction")->text());
        ASSERT_TRUE(letter.has_value());
        bool opened = false;
        onModal([&](QWidget *dialog) {
            opened = dialog->objectName() == "LanguageDialog";
            press(Qt::Key_Escape);
        });
        const auto help = MnemonicText::Of(w<QMenu>("helpMenu")->title());
        ASSERT_TRUE(help.has_value());
        ASSERT_EQ(menuOpenedBy(Qt::Key(help->unicode())), w<QMenu>("helpMenu"));
        press(Qt::Key(letter->unicode()));
        dialogClosed();
        EXPECT_TRUE(opened);

        // A submenu's item: Alt and the letter of "Settings", the letter of
        // "Search", the letter of "All Fields".
        const auto settings = MnemonicText::Of(w<QMenu>("settingsMenu")->title());
        const auto search = MnemonicText::Of(w<QMenu>("searchMenu")->title());
        const auto allFields = MnemonicText::Of(action("searchModeAllFieldsAction")->text());
        ASSERT_TRUE(settings && search && allFields);
        ASSERT_EQ(menuOpenedBy(Qt::Key(settings->unicode())), w<QMenu>("settingsMenu"));
        press(Qt::Key(search->unicode()));
        ASSERT_EQ(QApplication::activePopupWidget(), w<QMenu>("searchMenu"));
        press(Qt::Key(allFields->unicode()));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(action("searchModeAllFieldsAction")->isChecked());

        form.reset();
        Translator::global().reset();
    }
}

// Tab from the search box: the list, the letter bar (one stop), then the
// panel's first field. In the bar the arrow keys move and Enter presses.
TEST_F(Keyboard, TabWalksSearchListLettersAndFields)
{
    startFocused();
    seed({{"Ann"}, {"Bob"}, {"Cy"}});
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), w<QLineEdit>("searchEdit"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w("letterButton1"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w("firstNameEdit"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w("middleNameEdit"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w("letterButton1"));

    // Right, Right, Enter: "C"; Left wraps from "A" to "#".
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), w("letterButton3"));
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(captions(), QStringList {"Cy"});
    press(Qt::Key_Home);
    press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), w("letterButton27"));

    // The bar stays one stop, at the letter last used.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), w("letterButton2"));
    press(Qt::Key_Space);
    settle();
    EXPECT_EQ(captions(), QStringList {"Bob"});
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w("firstNameEdit"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w("letterButton2"));
}

TEST_F(Keyboard, EscapeClosesTheFindDuplicatesWindow)
{
    startFocused();
    seed({{"Ann", "", "Lee"}, {"Ann", "", "Lee"}});
    chooseInMenu(menuOpenedBy(Qt::Key_E), "findDuplicatesAction");
    auto *duplicates = w<QWidget>("FindDuplicatesForm");
    ASSERT_NE(duplicates, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(duplicates));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!duplicates->isVisible());
}
