/*
 * Builds the feedback dialog: two clickable panels work as one toggle between like, dislike and no
 * choice, beside a message capped at kMaxMessageLength characters and an optional e-mail. Send
 * checks the message and the e-mail, then post runs Feedback::Send on a worker thread while a
 * local event loop keeps the windows painting. m_sending is true only during that wait, and while
 * it is set reject, closeEvent and a second Send do nothing. A delivered post accepts the dialog;
 * a failed one leaves it open with the text kept, so the user can try again.
 */
#include "gui/FeedbackDialog.h"

#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/MessageDialogs.h"
#include "gui/Mnemonics.h"
#include "gui/OnlinePictures.h"
#include "ui_FeedbackDialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QThread>

FeedbackDialog::FeedbackDialog(const AppIdentity &identity, const QString &serverHost, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FeedbackDialog>()), m_identity(identity), m_serverHost(serverHost)
{
    ui->setupUi(this);
    // Only a title and a close button, with a fixed-size frame; together with setFixedSize the
    // dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(525, 326);
    ui->likeImage->setPixmap(OnlinePictures::LikeFace(32));
    ui->dislikeImage->setPixmap(OnlinePictures::DislikeFace(32));
    // The filter sees presses on each panel and on its image and caption, so eventFilter can map a
    // click on any of the three to the same choice.
    for (QWidget *part : {static_cast<QWidget *>(ui->likePanel), static_cast<QWidget *>(ui->likeImage),
             static_cast<QWidget *>(ui->likeCaption), static_cast<QWidget *>(ui->dislikePanel),
             static_cast<QWidget *>(ui->dislikeImage), static_cast<QWidget *>(ui->dislikeCaption)})
        part->installEventFilter(this);
    // Both panels start unselected, matching m_choice's initial None.
    showChoice(ui->likePanel, false);
    showChoice(ui->dislikePanel, false);
    connect(ui->sendButton, &QPushButton::clicked, this, &FeedbackDialog::onSendButtonClicked);
    connect(ui->messageEdit, &QPlainTextEdit::textChanged, this, &FeedbackDialog::limitMessage);
    SetUp();
}

FeedbackDialog::~FeedbackDialog() = default;

void FeedbackDialog::SetUp()
{
    setWindowTitle(m_identity.AppProduct + u' ' + Translate(QStringLiteral("feedback")));
    ui->introLabel->setText(Translate(QStringLiteral("We would really appreciate your feedback.")));
    ui->questionLabel->setText(Translate(QStringLiteral("What did you like or dislike?")));
    ui->emailLabel->setText(Translate(QStringLiteral("Include my e-mail:")));
    ui->sendButton->setText(Translate(QStringLiteral("Send")));
    Mnemonics::AddToButtons(this);
    AccessibleNames::Assign(this);
    // The choice captions are read back by onSendButtonClicked and sent with the request as well
    // as shown.
    ui->likeCaption->setText(Translate(QStringLiteral("I like it!")));
    ui->dislikeCaption->setText(Translate(QStringLiteral("I dislike it!")));
}

void FeedbackDialog::showChoice(QFrame *panel, bool selected)
{
    // Colours come from the dialog's own palette: a selected panel gets Highlight with
    // HighlightedText and a sunken frame, an unselected one Button with WindowText and a raised
    // frame.
    QPalette palette = panel->palette();
    const QPalette base = QWidget::palette();
    palette.setColor(QPalette::Window, base.color(selected ? QPalette::Highlight : QPalette::Button));
    palette.setColor(QPalette::WindowText, base.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    panel->setPalette(palette);
    panel->setFrameShadow(selected ? QFrame::Sunken : QFrame::Raised);
}

void FeedbackDialog::toggleChoice(Feedback::Choice clicked)
{
    // A click on the selected choice clears it; on the other one it moves.
    m_choice = m_choice == clicked ? Feedback::Choice::None : clicked;
    // Both panels are repainted on every click, so at most one ever shows as selected.
    showChoice(ui->likePanel, m_choice == Feedback::Choice::Like);
    showChoice(ui->dislikePanel, m_choice == Feedback::Choice::Dislike);
}

void FeedbackDialog::onLikeClicked()
{
    toggleChoice(Feedback::Choice::Like);
}

void FeedbackDialog::onDislikeClicked()
{
    toggleChoice(Feedback::Choice::Dislike);
}

void FeedbackDialog::limitMessage()
{
    // Runs on every textChanged; a paste that makes the text 10050 characters long keeps the first
    // 10000, wherever the paste went. The removal fires textChanged again, which then stops here
    // because the length equals the limit.
    if (ui->messageEdit->toPlainText().size() <= kMaxMessageLength)
        return;
    QTextCursor cursor = ui->messageEdit->textCursor();
    cursor.setPosition(kMaxMessageLength);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void FeedbackDialog::onSendButtonClicked()
{
    // A click that arrives during post's nested event loop must not start a second post.
    if (m_sending)
        return;
    Feedback::Request request;
    request.appCaption = m_identity.AppCaption;
    request.appVersion = m_identity.AppVersion;
    request.serverHost = m_serverHost;
    request.choice = m_choice;
    request.likeCaption = ui->likeCaption->text();
    request.dislikeCaption = ui->dislikeCaption->text();
    request.message = ui->messageEdit->toPlainText();
    request.email = ui->emailEdit->text();
    request.timeoutMs = m_timeoutMs;

    // A message of only whitespace is refused with a beep, even when a like or dislike was chosen.
    if (request.message.trimmed().isEmpty()) {
        ui->messageEdit->setFocus();
        QApplication::beep();
        return; // a choice alone is not sent
    }
    // A blank e-mail skips the check; the check uses the trimmed text, while the request carries
    // the field as typed.
    const QString email = request.email.trimmed();
    if (!email.isEmpty() && !Feedback::IsValidEmail(email)) {
        ui->emailEdit->setFocus();
        MessageDialogs::ShowMessage(this, Translate(QStringLiteral("Invalid e-mail address!")),
            Translate(QStringLiteral("Failure")), MessageDialogs::Kind::Error);
        return;
    }

    // Accept closes the dialog only on Delivered; any other outcome keeps it open.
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

Feedback::Outcome FeedbackDialog::post(const Feedback::Request &request)
{
    // The post blocks for up to its time-outs; it runs on a worker so that
    // the windows keep painting meanwhile.
    Feedback::Outcome outcome = Feedback::Outcome::Failed;
    // outcome is captured by reference and the request by copy; the reference stays valid because
    // wait() returns before this function does, and outcome stays Failed unless Send returns.
    std::unique_ptr<QThread> worker(QThread::create([&outcome, request] { outcome = Feedback::Send(request); }));
    worker->setObjectName(QStringLiteral("FeedbackPost"));
    QEventLoop loop;
    // finished is emitted from the worker and quits the loop that runs on the calling thread.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);

    // The flag, the disabled controls and the busy cursor are all in place before the worker
    // starts, so no input acts on the dialog mid-post.
    m_sending = true;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    worker->start();
    loop.exec();
    // finished has already been emitted, but waiting ensures the thread has stopped before the
    // unique_ptr deletes it.
    worker->wait();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    m_sending = false;
    return outcome;
}

void FeedbackDialog::reject()
{
    // Escape and the close button both end here; while sending they are ignored.
    if (!m_sending)
        QDialog::reject();
}

void FeedbackDialog::closeEvent(QCloseEvent *event)
{
    if (m_sending) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool FeedbackDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left press counts; returning true consumes it, and every other event goes on to the
    // default handling.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == ui->likePanel || watched == ui->likeImage || watched == ui->likeCaption) {
            onLikeClicked();
            return true;
        }
        if (watched == ui->dislikePanel || watched == ui->dislikeImage || watched == ui->dislikeCaption) {
            onDislikeClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
