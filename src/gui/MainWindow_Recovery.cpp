// Books left by runs that did not end normally (a crash, a kill, a power
// cut): offered back at the start, newest first.
#include "core/i18n/Translator.h"
#include "core/store/DatabaseError.h"
#include "core/text/ListText.h"
#include "gui/BusyCursor.h"
#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"

#include <QDir>

#include <cstdio>

namespace {

} // namespace

int MainWindow::AskRestoreBook(const OrphanBooks::Book &book)
{
    const QString question
        = FillPlaceholders(Translate(QStringLiteral("Cardwright was not closed properly. A working "
                                                    "book from %s holds %s contacts that may not have "
                                                    "been exported. Restore them?")),
            {QLocale().toString(book.lastChange, QLocale::ShortFormat), ListText::FormatThousands(book.contacts)});
    // Yes is the default button: Return restores.
    return MessageDialogs::AskYesNoCancel(this, question);
}

void MainWindow::OfferOrphanBooks()
{
    if (std::exchange(m_orphansOffered, true))
        return;
    m_offeringOrphans = true;
    OrphanBooks::Found found;
    {
        BusyCursor busy;
        found = m_workspace.FindOrphanBooks();
    }
    // Named once: the files are looked at only at the start.
    for (const QString &file : std::as_const(found.unreadable))
        std::fprintf(stderr, "cardwright: %s is not a readable working database; it is left alone.\n",
            qUtf8Printable(QDir::toNativeSeparators(file)));
    for (OrphanBooks::Book &book : found.books) {
        const int answer = AskRestoreBook(book);
        if (answer == MessageDialogs::Answer::Yes) {
            try {
                BusyCursor busy;
                m_workspace.RestoreBook(book);
            } catch (const DatabaseError &e) {
                // Nothing was copied and the file stays for the next start.
                ShowError(QString::fromUtf8(e.what()));
            }
        } else if (answer == MessageDialogs::Answer::No) {
            const QString question = FillPlaceholders(Translate(QStringLiteral("Delete these %s contacts for good?")),
                {ListText::FormatThousands(book.contacts)});
            if (MessageDialogs::ConfirmYesNo(this, question))
                m_workspace.DeleteBook(book);
        } else {
            // Cancel keeps this book and every other one for the next start.
            break;
        }
    }
    m_offeringOrphans = false;
}
