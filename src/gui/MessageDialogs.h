#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// Every question and notice the windows show goes through here, so tests
// can answer questions and see notices without a modal dialog blocking them.
namespace MessageDialogs {

// Standard results, as callers compare them.
enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
enum class Kind { Warning, Error, Information, Confirmation, Custom };

// A modal question whose title and button captions come from the caller
// (already translated). Buttons stand in the fixed order Yes, No, OK,
// Cancel, ...; the k-th button gets the k-th caption. Closing the dialog
// with its close box answers Cancel. Enter presses OK, else Yes, unless
// `defaultButton` names another.
int CustomMessageDlg(QWidget *parent, const QString &message, Kind kind, QMessageBox::StandardButtons buttons,
    const QString &caption, const QStringList &buttonCaptions,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A plain notice with an OK button.
void ShowMessage(QWidget *parent, const QString &message, const QString &caption, Kind kind);

// The "Yes"/"No" question every confirmation asks, translated; returns
// true only for Yes.
bool ConfirmYesNo(QWidget *parent, const QString &message);
// The translated "Yes"/"No"/"Cancel" question: Answer::Yes, Answer::No or Answer::Cancel.
int AskYesNoCancel(QWidget *parent, const QString &message);

// What a test sees of a dialog instead of the dialog itself.
struct Shown {
    QString message;
    QString caption;
    QStringList buttonCaptions; // empty for a notice
};

// The test hook: while a handler is installed, no dialog is shown; the
// handler receives what would have been shown and returns the answer
// (ignored for notices).
using TestHandler = std::function<int(const Shown &)>;
void SetTestHandler(TestHandler handler);
bool HasTestHandler();

} // namespace MessageDialogs
