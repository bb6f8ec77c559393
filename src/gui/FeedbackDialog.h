#pragma once

#include "core/app/AppIdentity.h"
#include "core/online/Feedback.h"

#include <QDialog>

#include <memory>

class QFrame;

namespace Ui {
class FeedbackDialog;
}

// The feedback window: an optional like/dislike choice, the message and an
// optional e-mail address, posted to the maker's web server. The post runs
// on a worker thread while the window waits with its controls disabled, so
// the program keeps painting and cannot be closed half-way.
class FeedbackDialog : public QDialog {
    Q_OBJECT
public:
    FeedbackDialog(const AppIdentity &identity, const QString &serverHost, QWidget *parent = nullptr);
    ~FeedbackDialog() override;

    static constexpr int kMaxMessageLength = 10000;

    Feedback::Choice choice() const { return m_choice; }
    bool sending() const { return m_sending; }
    // The time-out of each connection and answer (3000 ms).
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

public Q_SLOTS:
    void onSendButtonClicked();
    // A left click on the "I like it!" or "I dislike it!" choice.
    void onLikeClicked();
    void onDislikeClicked();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void SetUp();
    void toggleChoice(Feedback::Choice clicked);
    void showChoice(QFrame *panel, bool selected);
    Feedback::Outcome post(const Feedback::Request &request);
    void limitMessage();

    std::unique_ptr<Ui::FeedbackDialog> ui;
    AppIdentity m_identity;
    QString m_serverHost;
    Feedback::Choice m_choice = Feedback::Choice::None;
    int m_timeoutMs = Feedback::kTimeoutMs;
    bool m_sending = false;
};
