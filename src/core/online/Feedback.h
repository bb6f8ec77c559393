#pragma once

#include <QString>
#include <QStringList>

// The feedback window's work without the window: checking the address,
// building the text and the request, and posting it.
namespace Feedback {

inline const QString kPath = QStringLiteral("/php/feedback.php");
inline constexpr int kTimeoutMs = 3000;
inline const QString kLikeLabel = QStringLiteral("I like it!");
inline const QString kDislikeLabel = QStringLiteral("I dislike it!");

enum class Choice { None, Like, Dislike };

// The e-mail pattern: local part of letters, digits and _.+-, an at sign, a
// first domain label, a dot, and a name ending in a letter or digit.
bool IsValidEmail(const QString &address);

// The English label, followed by " (" caption ")" when the shown caption is
// a translation that differs from it; the server always sees English.
QString ChoiceLabel(const QString &englishLabel, const QString &caption);

// The label of the chosen panel and a CR, then the message.
QString FeedbackText(Choice choice, const QString &likeCaption, const QString &dislikeCaption, const QString &message);

// cmd, appname, version, feedback and (when not empty) email, in this order.
QStringList RequestFields(
    const QString &appCaption, const QString &appVersion, const QString &feedbackText, const QString &email);

// Only "OK" after trimming blanks and line breaks counts as received.
bool IsSuccessReply(const QString &reply);

struct Request {
    QString appCaption;
    QString appVersion;
    QString serverHost;
    Choice choice = Choice::None;
    QString likeCaption = kLikeLabel;
    QString dislikeCaption = kDislikeLabel;
    QString message; // as typed
    QString email; // as typed
    int timeoutMs = kTimeoutMs;
};

enum class Outcome {
    EmptyMessage, // nothing sent: focus the message and beep
    InvalidEmail, // nothing sent: focus the address and show the error box
    Delivered, // the server answered "OK"
    Failed // both schemes failed or the answer was not "OK"
};

// Checks and sends one feedback, HTTPS first and HTTP as fall-back. Blocks
// for at most two attempts of twice the time-out each.
Outcome Send(const Request &request);

} // namespace Feedback
