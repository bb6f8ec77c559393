/*
 * Validates and sends one piece of feedback. Send trims the message and the address and checks
 * them. FeedbackText and RequestFields then build the form fields, which are posted through Http,
 * HTTPS first and plain HTTP second.
 */
#include "core/online/Feedback.h"

#include "core/online/Http.h"

#include <QRegularExpression>

namespace Feedback {

bool IsValidEmail(const QString &address)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$"));
    // "$" would also match before a final line break; the address must end
    // where the text ends.
    const QRegularExpressionMatch m = pattern.match(address);
    return m.hasMatch() && m.capturedLength() == address.size();
}

QString ChoiceLabel(const QString &englishLabel, const QString &caption)
{
    if (caption == englishLabel)
        return englishLabel;
    return englishLabel + QStringLiteral(" (") + caption + u')';
}

QString FeedbackText(Choice choice, const QString &likeCaption, const QString &dislikeCaption, const QString &message)
{
    switch (choice) {
    case Choice::Like:
        return ChoiceLabel(kLikeLabel, likeCaption) + u'\r' + message;
    case Choice::Dislike:
        return ChoiceLabel(kDislikeLabel, dislikeCaption) + u'\r' + message;
    // With no panel chosen, the message goes alone, without a label or CR.
    case Choice::None:
        break;
    }
    return message;
}

QStringList RequestFields(
    const QString &appCaption, const QString &appVersion, const QString &feedbackText, const QString &email)
{
    QStringList fields {QStringLiteral("cmd=feedback"), QStringLiteral("appname=") + appCaption,
        QStringLiteral("version=") + appVersion, QStringLiteral("feedback=") + feedbackText};
    if (!email.isEmpty())
        fields << QStringLiteral("email=") + email;
    return fields;
}

bool IsSuccessReply(const QString &reply)
{
    return reply.trimmed() == QStringLiteral("OK");
}

Outcome Send(const Request &request)
{
    const QString message = request.message.trimmed();
    // Checked before the address, so an empty message is reported even when the address is also
    // wrong.
    if (message.isEmpty())
        return Outcome::EmptyMessage;
    const QString email = request.email.trimmed();
    if (!email.isEmpty() && !IsValidEmail(email))
        return Outcome::InvalidEmail;

    const QString text = FeedbackText(request.choice, request.likeCaption, request.dislikeCaption, message);
    const QStringList fields = RequestFields(request.appCaption, request.appVersion, text, email);
    const std::optional<QString> reply = Http::PostHttpsThenHttp(request.serverHost, kPath, fields, request.timeoutMs);
    return reply && IsSuccessReply(*reply) ? Outcome::Delivered : Outcome::Failed;
}

} // namespace Feedback
