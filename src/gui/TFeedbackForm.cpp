/*
 * A fixed-size dialog where the user picks like, dislike or neither, writes a message, may add an
 * e-mail, and sends it to the server. Clicks on either choice's panel, picture or caption go
 * through the event filter to toggleChoice, which keeps m_choice and the look of both panels in
 * step. Send checks the input, then post runs Feedback::Send on a worker thread inside a local
 * event loop. m_sending is set for that time, and reject and closeEvent refuse to close meanwhile.
 */
#include "gui/TFeedbackForm.h"

#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/MessageDialogs.h"
#include "gui/Mnemonics.h"
#include "gui/OnlinePictures.h"
#include "ui_TFeedbackForm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QThread>

TFeedbackForm::TFeedbackForm(const AppIdentity &identity, const QString &serverHost, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFeedbackForm>()), m_identity(identity), m_serverHost(serverHost)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(525, 326);
    ui->Image1->setPixmap(OnlinePictures::LikeFace(32));
    ui->Image2->setPixmap(OnlinePictures::DislikeFace(32));
    for (QWidget *part : {static_cast<QWidget *>(ui->Panel4), static_cast<QWidget *>(ui->Image1),
             static_cast<QWidget *>(ui->Panel4Caption), static_cast<QWidget *>(ui->Panel5),
             static_cast<QWidget *>(ui->Image2), static_cast<QWidget *>(ui->Panel5Caption)})
        part->installEventFilter(this);
    showChoice(ui->Panel4, false);
    showChoice(ui->Panel5, false);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFeedbackForm::BitBtn1Click);
    // Each edit is checked, so pasted text over the limit is cut at once.
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, &TFeedbackForm::limitMessage);
    FormCreate();
}

TFeedbackForm::~TFeedbackForm() = default;

void TFeedbackForm::FormCreate()
{
    setWindowTitle(m_identity.AppProduct + u' ' + Translate(QStringLiteral("feedback")));
    ui->Label1->setText(Translate(QStringLiteral("We would really appreciate your feedback.")));
    ui->Label2->setText(Translate(QStringLiteral("What did you like or dislike?")));
    ui->Label3->setText(Translate(QStringLiteral("Include my e-mail:")));
    ui->BitBtn1->setText(Translate(QStringLiteral("Send")));
    Mnemonics::AddToButtons(this);
    AccessibleNames::Assign(this);
    ui->Panel4Caption->setText(Translate(QStringLiteral("I like it!")));
    ui->Panel5Caption->setText(Translate(QStringLiteral("I dislike it!")));
}

// Colours come from the dialog's palette, not the panel's own, so a panel that was selected goes
// back to the plain button colour when it is cleared.
void TFeedbackForm::showChoice(QFrame *panel, bool selected)
{
    QPalette palette = panel->palette();
    const QPalette base = QWidget::palette();
    palette.setColor(QPalette::Window, base.color(selected ? QPalette::Highlight : QPalette::Button));
    palette.setColor(QPalette::WindowText, base.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    panel->setPalette(palette);
    panel->setFrameShadow(selected ? QFrame::Sunken : QFrame::Raised);
}

void TFeedbackForm::toggleChoice(Feedback::Choice clicked)
{
    // A click on the selected choice clears it; on the other one it moves.
    m_choice = m_choice == clicked ? Feedback::Choice::None : clicked;
    showChoice(ui->Panel4, m_choice == Feedback::Choice::Like);
    showChoice(ui->Panel5, m_choice == Feedback::Choice::Dislike);
}

void TFeedbackForm::Image1MouseDown()
{
    toggleChoice(Feedback::Choice::Like);
}

void TFeedbackForm::Image2MouseDown()
{
    toggleChoice(Feedback::Choice::Dislike);
}

void TFeedbackForm::limitMessage()
{
    if (ui->Memo1->toPlainText().size() <= kMaxMessageLength)
        return;
    // Cuts everything past kMaxMessageLength characters wherever the cursor is; a paste that
    // reaches the limit plus 10 loses its last 10 characters. The removal fires textChanged again,
    // and that call finds the text within the limit.
    QTextCursor cursor = ui->Memo1->textCursor();
    cursor.setPosition(kMaxMessageLength);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TFeedbackForm::BitBtn1Click()
{
    // Keeps a second post from starting while one is running.
    if (m_sending)
        return;
    Feedback::Request request;
    request.appCaption = m_identity.AppCaption;
    request.appVersion = m_identity.AppVersion;
    request.serverHost = m_serverHost;
    request.choice = m_choice;
    request.likeCaption = ui->Panel4Caption->text();
    request.dislikeCaption = ui->Panel5Caption->text();
    request.message = ui->Memo1->toPlainText();
    request.email = ui->Edit1->text();
    request.timeoutMs = m_timeoutMs;

    // A message of only spaces counts as empty; the beep and the focus move are the only response.
    if (request.message.trimmed().isEmpty()) {
        ui->Memo1->setFocus();
        QApplication::beep();
        return; // a choice alone is not sent
    }
    // The address is optional: only a non-blank one is checked, and the check uses the trimmed
    // text while the request carries the text as typed.
    const QString email = request.email.trimmed();
    if (!email.isEmpty() && !Feedback::IsValidEmail(email)) {
        ui->Edit1->setFocus();
        MessageDialogs::ShowMessage(this, Translate(QStringLiteral("Invalid e-mail address!")),
            Translate(QStringLiteral("Failure")), MessageDialogs::Kind::Error);
        return;
    }

    // Only Delivered closes the dialog; any other outcome leaves the text in place for another
    // try.
    if (post(request) == Feedback::Outcome::Delivered) {
        MessageDialogs::ShowMessage(this,
            Translate(QStringLiteral("Your feedback is received.")) + QStringLiteral("\n\n")
                + Translate(QStringLiteral("Thank you!")),
            Translate(QStringLiteral("Success")), MessageDialogs::Kind::Information);
        accept();
        return;
    }
    MessageDialogs::ShowMessage(this,
        Translate(QStringLiteral("Something went wrong. Your feedback could not be delivered."))
            + QStringLiteral("\n\n") + Translate(QStringLiteral("Please try again later.")),
        Translate(QStringLiteral("Failure")), MessageDialogs::Kind::Error);
}

Feedback::Outcome TFeedbackForm::post(const Feedback::Request &request)
{
    // The post blocks for up to its time-outs; it runs on a worker so that
    // the windows keep painting meanwhile.
    Feedback::Outcome outcome = Feedback::Outcome::Failed;
    // The lambda copies the request but captures outcome by reference, which relies on wait()
    // below ending the thread before outcome is read or leaves scope.
    std::unique_ptr<QThread> worker(QThread::create([&outcome, request] { outcome = Feedback::Send(request); }));
    worker->setObjectName(QStringLiteral("FeedbackPost"));
    QEventLoop loop;
    // The loop quits when the thread finishes, so the windows keep painting while the post runs.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);

    m_sending = true;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    worker->start();
    loop.exec();
    // The finished signal is sent from the thread just before it ends, so waiting makes sure it is
    // done before the unique_ptr deletes it.
    worker->wait();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    m_sending = false;
    return outcome;
}

void TFeedbackForm::reject()
{
    // Escape does nothing while a post is running.
    if (!m_sending)
        QDialog::reject();
}

void TFeedbackForm::closeEvent(QCloseEvent *event)
{
    if (m_sending) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TFeedbackForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only left presses change the choice, and they are consumed here.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == ui->Panel4 || watched == ui->Image1 || watched == ui->Panel4Caption) {
            Image1MouseDown();
            return true;
        }
        if (watched == ui->Panel5 || watched == ui->Image2 || watched == ui->Panel5Caption) {
            Image2MouseDown();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
