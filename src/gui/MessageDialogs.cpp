/*
 * Shows the program's modal questions and notices through QMessageBox or, while a test handler is
 * installed, hands what would be shown to that handler instead. CustomMessageDlg lays the buttons
 * out in kButtonOrder's fixed order, pairs captions with them by position, and maps the clicked
 * button back to a number. ConfirmYesNo and AskYesNoCancel build on it with translated captions.
 * The handler lives in one function-local static that SetTestHandler replaces and every dialog
 * function checks first.
 */
#include "gui/MessageDialogs.h"

#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/Mnemonics.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPushButton>

namespace MessageDialogs {

namespace {

TestHandler &testHandler()
{
    // Built on first use and empty until SetTestHandler installs a handler; an empty std::function
    // tests false.
    static TestHandler handler;
    return handler;
}

QMessageBox::Icon iconFor(Kind kind)
{
    switch (kind) {
    case Kind::Warning:
        return QMessageBox::Warning;
    case Kind::Error:
        return QMessageBox::Critical;
    case Kind::Information:
        return QMessageBox::Information;
    case Kind::Confirmation:
        return QMessageBox::Question;
    case Kind::Custom:
        break;
    }
    // Custom, and any kind not listed, gives a dialog with no icon.
    return QMessageBox::NoIcon;
}

// One entry of kButtonOrder: a standard button and the number CustomMessageDlg returns when it is
// clicked. The Ok, Cancel, Yes and No numbers equal the Answer values that callers compare with.
struct ButtonResult {
    QMessageBox::StandardButton button;
    int result;
};

// The fixed order of the buttons on the dialog and their modal results.
constexpr ButtonResult kButtonOrder[] = {
    {QMessageBox::Yes, 6},
    {QMessageBox::No, 7},
    {QMessageBox::Ok, 1},
    {QMessageBox::Cancel, 2},
    {QMessageBox::Abort, 3},
    {QMessageBox::Retry, 4},
    {QMessageBox::Ignore, 5},
    {QMessageBox::YesToAll, 10},
    {QMessageBox::NoToAll, 9},
    {QMessageBox::Help, 12},
    {QMessageBox::Close, 11},
};

} // namespace

void SetTestHandler(TestHandler handler)
{
    testHandler() = std::move(handler);
}

bool HasTestHandler()
{
    return bool(testHandler());
}

int CustomMessageDlg(QWidget *parent, const QString &message, Kind kind, QMessageBox::StandardButtons buttons,
    const QString &caption, const QStringList &buttonCaptions, QMessageBox::StandardButton defaultButton)
{
    QStringList shownCaptions;
    int k = 0;
    // Captions go by position in kButtonOrder, not by the order in which the caller lists flags.
    // For Ok|Yes with captions {"A", "B"}, Yes comes first and gets "A", and Ok gets "B". A button
    // past the end of buttonCaptions shows the handler an empty caption.
    for (const ButtonResult &b : kButtonOrder) {
        if (!buttons.testFlag(b.button))
            continue;
        shownCaptions << (k < buttonCaptions.size() ? buttonCaptions.at(k) : QString());
        ++k;
    }
    if (testHandler())
        return testHandler()({message, caption, shownCaptions});

    // The dialog starts with no buttons, so they can be added below one by one in kButtonOrder's
    // order.
    QMessageBox box(iconFor(kind), caption, message, QMessageBox::NoButton, parent);
    QList<QPair<QAbstractButton *, int>> results;
    k = 0;
    for (const ButtonResult &b : kButtonOrder) {
        if (!buttons.testFlag(b.button))
            continue;
        QAbstractButton *button = box.addButton(b.button);
        // A button without a caption keeps the standard text that QMessageBox gives it.
        if (k < buttonCaptions.size())
            button->setText(buttonCaptions.at(k));
        // A style's icon belongs to the standard button's meaning (a red X
        // on Cancel), not to the choice its caption now offers.
        button->setIcon(QIcon());
        results.append({button, b.result});
        ++k;
    }
    // The test hook above sees the captions without the marks.
    Mnemonics::AddToButtons(&box);
    AccessibleNames::Assign(&box);
    // The default is a defaultButton that is one of the shown buttons, else Ok, else Yes. For
    // Yes|No|Cancel with no defaultButton, Yes is the default.
    if (defaultButton != QMessageBox::NoButton && buttons.testFlag(defaultButton))
        box.setDefaultButton(defaultButton);
    else if (buttons.testFlag(QMessageBox::Ok))
        box.setDefaultButton(QMessageBox::Ok);
    else if (buttons.testFlag(QMessageBox::Yes))
        box.setDefaultButton(QMessageBox::Yes);
    box.exec();
    // The clicked button is matched against the added ones; any other way of ending the dialog
    // falls through to Cancel.
    for (const auto &[button, result] : std::as_const(results)) {
        if (box.clickedButton() == button)
            return result;
    }
    return Answer::Cancel; // closed with the close box or Escape
}

void ShowMessage(QWidget *parent, const QString &message, const QString &caption, Kind kind)
{
    if (testHandler()) {
        // The handler's answer to a notice is dropped.
        testHandler()({message, caption, {}});
        return;
    }
    QMessageBox box(iconFor(kind), caption, message, QMessageBox::Ok, parent);
    Mnemonics::AddToButtons(&box);
    AccessibleNames::Assign(&box);
    box.exec();
}

bool ConfirmYesNo(QWidget *parent, const QString &message)
{
    // Only a click on Yes gives true; No, the close box and Escape all give false.
    return CustomMessageDlg(parent, message, Kind::Confirmation, QMessageBox::Yes | QMessageBox::No,
               Translate(QStringLiteral("Confirmation")),
               {Translate(QStringLiteral("Yes")), Translate(QStringLiteral("No"))})
        == Answer::Yes;
}

int AskYesNoCancel(QWidget *parent, const QString &message)
{
    return CustomMessageDlg(parent, message, Kind::Confirmation,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Translate(QStringLiteral("Confirmation")),
        {Translate(QStringLiteral("Yes")), Translate(QStringLiteral("No")), Translate(QStringLiteral("Cancel"))});
}

} // namespace MessageDialogs
