/*
 * Keeps the contact's photo in m_photo and mirrors it into two labels: its stored text and the
 * shown picture, which falls back to the placeholder image. A mouse press on the picture opens a
 * menu of the clear, load and save actions. Clear and a successful load go through show and then
 * emit edited, while show alone, used to display a contact, emits nothing. Errors from loading or
 * saving arrive as PhotoError and are shown to the user instead of propagating.
 */
#include "gui/ContactPhotoBox.h"

#include "core/editor/PhotoError.h"
#include "core/i18n/Translator.h"
#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

ContactPhotoBox::ContactPhotoBox(const Widgets &widgets, QWidget *window)
    : QObject(window), m_widgets(widgets), m_window(window), m_placeholder(QStringLiteral(":/images/placeholder.png"))
{
    m_widgets.image->installEventFilter(this);
    connect(m_widgets.clear, &QAction::triggered, this, &ContactPhotoBox::clearPhoto);
    connect(m_widgets.load, &QAction::triggered, this, &ContactPhotoBox::loadPhoto);
    connect(m_widgets.save, &QAction::triggered, this, &ContactPhotoBox::savePhoto);
    // Starts with an empty photo so both labels hold a defined value before any contact is shown.
    show(ContactPhoto());
}

void ContactPhotoBox::show(const ContactPhoto &photo)
{
    m_photo = photo;
    m_widgets.storedText->setText(m_photo.storedText());
    // Whenever the photo asks for the placeholder, the placeholder is drawn instead, so an empty
    // photo still shows a picture.
    m_widgets.image->setPixmap(QPixmap::fromImage(m_photo.showsPlaceholder() ? m_placeholder : m_photo.picture()));
}

bool ContactPhotoBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widgets.image || event->type() != QEvent::MouseButtonPress)
        return false;
    QMenu menu(m_window);
    menu.setObjectName(QStringLiteral("photoMenu"));
    menu.addActions({m_widgets.clear, m_widgets.load, m_widgets.save});
    menu.exec(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    // Any mouse button opens the menu, and the press is consumed so the label does nothing else
    // with it.
    return true;
}

void ContactPhotoBox::clearPhoto()
{
    show(ContactPhoto());
    Q_EMIT edited();
}

void ContactPhotoBox::loadPhoto()
{
    const QString path = FileDialogs::OpenFile(m_window,
        {Translate(QStringLiteral("JPEG Files")), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}},
        QStringLiteral("jpg"));
    if (path.isEmpty())
        return;
    try {
        show(ContactPhoto::LoadImageFile(path));
    } catch (const PhotoError &e) {
        MessageDialogs::ShowMessage(m_window, e.message(), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        // A failed load keeps the previous photo and emits no edit.
        return;
    }
    Q_EMIT edited();
}

void ContactPhotoBox::savePhoto()
{
    const QString path = FileDialogs::SaveFile(m_window,
        {Translate(QStringLiteral("JPG File (*.jpg)")), {QStringLiteral("*.jpg")}}, QStringLiteral("jpg"), false);
    if (path.isEmpty())
        return;
    try {
        // Saving does not change the contact, so no edited signal follows either way.
        m_photo.SaveImageFile(path, m_placeholder);
    } catch (const PhotoError &e) {
        MessageDialogs::ShowMessage(m_window, e.message(), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
    }
}
