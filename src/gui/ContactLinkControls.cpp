/*
 * Wires the details panel's special boxes to their behaviour. The mail and website boxes show
 * their open button only when the text looks like that kind of address, and the birthday box keeps
 * an age caption beside it. The read-only address boxes send edits through the address editor. The
 * full stored address lives in m_storedHome or m_storedWork while the box shows only a summary
 * line, so setStoredAddress must be used rather than setting the box text directly. An event
 * filter on both address boxes turns plain typing into a click on the matching edit button, and a
 * completed edit emits addressEdited.
 */
#include "gui/ContactLinkControls.h"

#include "core/editor/Birthday.h"
#include "core/text/ListText.h"
#include "gui/AddressDialog.h"
#include "gui/DesktopLinks.h"
#include "gui/PanelText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

namespace {

// Keys that open the address editor from a read-only address box.
bool opensAddressEditor(const QKeyEvent *key)
{
    // Keys with Ctrl, Alt or from the keypad pass through, so shortcuts such as Ctrl+C still work
    // on the read-only box; only plain digits, letters, space and the editing keys below open the
    // editor.
    if (key->modifiers() & (Qt::KeypadModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const int k = key->key();
    return (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space
        || k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Home || k == Qt::Key_End;
}

// The text with blanks and control characters removed from both ends.
QString trimmedLink(const QString &text)
{
    return ListText::TrimControl(text);
}

} // namespace

ContactLinkControls::ContactLinkControls(const Widgets &widgets, QWidget *dialogParent)
    : QObject(dialogParent), m_widgets(widgets), m_dialogParent(dialogParent)
{
    for (const Link &mail : m_widgets.mail) {
        // The button follows every text change, so it also updates when the box is filled by code;
        // one '@' anywhere is enough to show it, while the text sent on click is trimmed first.
        connect(mail.box, &QLineEdit::textChanged, this,
            [mail] { mail.openButton->setVisible(mail.box->text().contains(QLatin1Char('@'))); });
        connect(mail.openButton, &QToolButton::clicked, this,
            [mail] { openLink(QStringLiteral("mailto:") + trimmedLink(mail.box->text())); });
    }
    const Link website = m_widgets.website;
    connect(website.box, &QLineEdit::textChanged, this,
        [website] { website.openButton->setVisible(website.box->text().toLower().startsWith(QLatin1String("http"))); });
    connect(website.openButton, &QToolButton::clicked, this, [website] { openLink(trimmedLink(website.box->text())); });
    QLabel *age = m_widgets.age;
    QLineEdit *birthday = m_widgets.birthday;
    connect(birthday, &QLineEdit::textChanged, this, [age, birthday] {
        // When ageText returns an empty caption the label is hidden, so no empty gap is left
        // beside the birthday.
        const QString caption = Birthday::ageText(birthday->text());
        age->setText(caption);
        age->setVisible(!caption.isEmpty());
    });
    connect(m_widgets.home.editButton, &QToolButton::clicked, this, [this] { editAddress(false); });
    connect(m_widgets.work.editButton, &QToolButton::clicked, this, [this] { editAddress(true); });
    // Both address boxes share this object as filter; eventFilter tells them apart by pointer.
    m_widgets.home.box->installEventFilter(this);
    m_widgets.work.box->installEventFilter(this);
}

void ContactLinkControls::setStoredAddress(bool work, const QString &stored)
{
    (work ? m_storedWork : m_storedHome) = stored;
    // The stored form is kept for the editor and the box shows only its one-line summary, which is
    // why the box itself is read-only.
    QLineEdit *box = (work ? m_widgets.work : m_widgets.home).box;
    box->setText(PanelText::AddressLine(stored));
    box->setCursorPosition(0); // show where the address starts
}

// Only the kept strings are cleared; the boxes' texts are left as they are.
void ContactLinkControls::clearStoredAddresses()
{
    m_storedHome.clear();
    m_storedWork.clear();
}

void ContactLinkControls::editAddress(bool work)
{
    AddressDialog dialog(m_dialogParent);
    // The dialog starts from the kept stored form, not from the summary shown in the box.
    dialog.setStoredValue(storedAddress(work));
    // Cancelling leaves both the kept address and the box unchanged and emits nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    setStoredAddress(work, dialog.storedValue());
    Q_EMIT addressEdited();
}

void ContactLinkControls::openLink(const QString &address)
{
    // Only mail and web addresses reach the desktop; anything else in a
    // contact's field is ignored.
    if (!DesktopLinks::Open(QUrl(address, QUrl::TolerantMode)))
        QApplication::beep();
}

bool ContactLinkControls::eventFilter(QObject *watched, QEvent *event)
{
    const bool home = watched == m_widgets.home.box;
    if ((!home && watched != m_widgets.work.box) || event->type() != QEvent::KeyPress)
        return false;
    // Keys that do not open the editor, such as arrows or Ctrl+C, reach the box as usual.
    if (!opensAddressEditor(static_cast<QKeyEvent *>(event)))
        return false;
    (home ? m_widgets.home : m_widgets.work).editButton->click();
    return true;
}
