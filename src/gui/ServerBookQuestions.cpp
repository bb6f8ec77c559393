/*
 * Turns each question a server job may ask into a message box or dialog over the window held in
 * m_window, and hands them to the server book as callbacks through questions(). Every answer is
 * mapped onto the sync's own enums or a bool. When a box is closed without a button, the result
 * keeps things as they are: KeepBoth for a conflict, Cancel for deletions, and No for a
 * certificate or plain http. Field captions are read back from the window's own labels, so a
 * question names a field the way the panel does.
 */
#include "gui/ServerBookQuestions.h"

#include "core/editor/KeptLineLabels.h"
#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"
#include "gui/ChooseBookDialog.h"
#include "gui/MessageDialogs.h"

#include <QHash>
#include <QLabel>
#include <QWidget>

ServerBook::Questions ServerBookQuestions::questions() const
{
    // Each lambda captures this, so the callbacks are valid only while this object lives;
    // allowPlainHttp and fieldCaption are not part of the set.
    ServerBook::Questions q;
    q.chooseBook = [this](const std::vector<CardDavClient::AddressBook> &books) { return chooseBook(books); };
    q.resolveConflict
        = [this](const QString &name, const SyncMerge::Conflict &conflict) { return resolveConflict(name, conflict); };
    q.confirmDeletions = [this](int here, int hereAll, int there, int thereAll) {
        return confirmDeletions(here, hereAll, there, thereAll);
    };
    q.trustCertificate = [this](const DavCertificateError &refused) { return trustCertificate(refused); };
    return q;
}

QString ServerBookQuestions::fieldCaption(int field) const
{
    // Only the types whose label name differs from "Label" plus the type are listed; any other
    // type, such as "Email", looks for a QLabel named "LabelEmail". Being static, the table is
    // built once.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("Address"), QStringLiteral("LabelAddressHome")},
        {QStringLiteral("AddressWork"), QStringLiteral("LabelAddressWork")},
        {QStringLiteral("Phone1"), QStringLiteral("LabelPhoneCell")},
        {QStringLiteral("Phone2"), QStringLiteral("LabelPhoneHome")},
        {QStringLiteral("Phone3"), QStringLiteral("LabelPhoneWork")},
        {QStringLiteral("Website"), QStringLiteral("LabelWebSite")},
        {QStringLiteral("OtherProperties"), QStringLiteral("LabelKept")},
    };
    // field must be a valid index into InfoTypes::all(); it is not range-checked here.
    const QString &type = InfoTypes::all()[size_t(field)];
    const auto *label = m_window->findChild<QLabel *>(labels.value(type, QStringLiteral("Label") + type));
    // Without a matching label the raw type name is the caption. Every '&' and one trailing colon
    // are then stripped, so "&Phone:" becomes "Phone".
    QString caption = label ? label->text().trimmed() : type;
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

int ServerBookQuestions::chooseBook(const std::vector<CardDavClient::AddressBook> &books) const
{
    QStringList names;
    for (const CardDavClient::AddressBook &book : books)
        names << (book.displayName.isEmpty() ? book.url.path() : book.displayName);
    ChooseBookDialog form(names, m_window);
    // Cancelling or closing the dialog gives -1.
    return form.exec() == QDialog::Accepted ? form.chosen() : -1;
}

bool ServerBookQuestions::allowPlainHttp(const QUrl &address) const
{
    // The placeholder is replaced after translation, so translated texts keep "%s"; only the host
    // is shown, without scheme or port.
    const QString warning = Translate(QStringLiteral("The connection to %s is not encrypted (http): the password "
                                                     "and the contacts can be read on the way. Connect anyway?"))
                                .replace(QLatin1String("%s"), address.host());
    return MessageDialogs::ConfirmYesNo(m_window, warning);
}

bool ServerBookQuestions::trustCertificate(const DavCertificateError &refused) const
{
    // The same host:port fills both lines. The fingerprint sits between them so the user can
    // compare it with one obtained another way.
    const QString host = refused.hostPort();
    const QString question
        = Translate(QStringLiteral("The certificate of %s could not be verified.")).replace(QLatin1String("%s"), host)
        + QStringLiteral("\n\n") + Translate(QStringLiteral("SHA-256 fingerprint:")) + QLatin1Char('\n')
        + refused.fingerprint() + QStringLiteral("\n\n")
        + Translate(QStringLiteral("Trust this certificate for %s?")).replace(QLatin1String("%s"), host);
    // Enter answers No: trusting is a choice made on purpose.
    const int answer = MessageDialogs::CustomMessageDlg(m_window, question, MessageDialogs::Kind::Confirmation,
        QMessageBox::Yes | QMessageBox::No, Translate(QStringLiteral("Confirmation")),
        {Translate(QStringLiteral("Yes")), Translate(QStringLiteral("No"))}, QMessageBox::No);
    // Any answer but Yes, including closing the box, refuses the certificate.
    return answer == MessageDialogs::Answer::Yes;
}

SyncMerge::Resolution ServerBookQuestions::resolveConflict(
    const QString &contactName, const SyncMerge::Conflict &conflict) const
{
    QString field = fieldCaption(conflict.field);
    QString local = conflict.local, remote = conflict.remote;
    // Kept properties arrive as raw lines, so ReadableLines turns each into caption and value.
    // When it yields nothing, the raw line serves as both. Only the first entry is used, and the
    // caption comes from the local side alone.
    if (conflict.field == InfoTypes::kOtherProperties) {
        // A kept property: shown as the panel's list shows it.
        const auto readable = [](const QString &line) {
            const std::vector<KeptLineLabels::Readable> shown = KeptLineLabels::ReadableLines(line);
            return shown.empty() ? KeptLineLabels::Readable {line, line} : shown.front();
        };
        const KeptLineLabels::Readable mine = readable(local), theirs = readable(remote);
        field = mine.caption;
        local = mine.value;
        remote = theirs.value;
    }
    // FillPlaceholders fills the two "%s" in order, first the field and then the value.
    const QString question
        = Translate(QStringLiteral("%s was changed here and on the server.")).replace(QLatin1String("%s"), contactName)
        + QStringLiteral("\n\n") + FillPlaceholders(Translate(QStringLiteral("%s here: %s")), {field, local})
        + QLatin1Char('\n') + FillPlaceholders(Translate(QStringLiteral("%s on the server: %s")), {field, remote})
        + QStringLiteral("\n\n") + Translate(QStringLiteral("Which one should stay?"));
    const int answer = MessageDialogs::CustomMessageDlg(m_window, question, MessageDialogs::Kind::Confirmation,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Translate(QStringLiteral("Confirmation")),
        {Translate(QStringLiteral("Keep mine")), Translate(QStringLiteral("Take the server's")),
            Translate(QStringLiteral("Keep both"))});
    // The three button captions come back as Yes, No and Cancel, in that order.
    switch (answer) {
    case MessageDialogs::Answer::Yes:
        return SyncMerge::Resolution::KeepMine;
    case MessageDialogs::Answer::No:
        return SyncMerge::Resolution::TakeServer;
    default:
        // Closing the question loses neither value.
        return SyncMerge::Resolution::KeepBoth;
    }
}

SyncMerge::DeletionChoice ServerBookQuestions::confirmDeletions(
    int hereDeletions, int hereContacts, int serverDeletions, int serverContacts) const
{
    QString text;
    // A side with no deletions adds no line. For example, hereDeletions 3 and hereContacts 40 give
    // "3 of the 40 contacts here were deleted on the server." If both counts are zero, only the
    // closing question remains.
    if (hereDeletions > 0)
        text += FillPlaceholders(Translate(QStringLiteral("%s of the %s contacts here were deleted on the server.")),
                    {QString::number(hereDeletions), QString::number(hereContacts)})
            + QLatin1Char('\n');
    if (serverDeletions > 0)
        text += FillPlaceholders(Translate(QStringLiteral("%s of the %s contacts on the server were deleted here.")),
                    {QString::number(serverDeletions), QString::number(serverContacts)})
            + QLatin1Char('\n');
    text += QLatin1Char('\n')
        + Translate(
            QStringLiteral("Delete them on both sides, or keep them and put them back where they were deleted?"));
    const int answer = MessageDialogs::CustomMessageDlg(m_window, text, MessageDialogs::Kind::Confirmation,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Translate(QStringLiteral("Confirmation")),
        {Translate(QStringLiteral("Delete Them")), Translate(QStringLiteral("Keep Them")),
            Translate(QStringLiteral("Cancel Sync"))});
    // Both "Cancel Sync" and closing the box give Cancel.
    switch (answer) {
    case MessageDialogs::Answer::Yes:
        return SyncMerge::DeletionChoice::Delete;
    case MessageDialogs::Answer::No:
        return SyncMerge::DeletionChoice::Restore;
    default:
        // Closing the question changes nothing.
        return SyncMerge::DeletionChoice::Cancel;
    }
}
