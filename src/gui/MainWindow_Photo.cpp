// The contact photo box and its shortcut menu.
#include "core/editor/PhotoError.h"
#include "core/i18n/Translator.h"
#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"
#include "ui_MainWindow.h"

#include <QMenu>
#include <QMouseEvent>

// Loads the placeholder first, because ShowPhoto reads it. The event filter lets a press on the
// photo box reach onPhotoMousePressed. Ending with an empty ContactPhoto starts the box in its
// no-photo state.
void MainWindow::SetupPhoto()
{
    m_placeholder = QImage(QStringLiteral(":/images/placeholder.png"));
    ui->photoImage->installEventFilter(this);
    connect(ui->clearPhotoAction, &QAction::triggered, this, &MainWindow::onClearPhotoActionTriggered);
    connect(ui->loadPhotoAction, &QAction::triggered, this, &MainWindow::onLoadPhotoActionTriggered);
    connect(ui->savePhotoAction, &QAction::triggered, this, &MainWindow::onSavePhotoActionTriggered);
    ShowPhoto(ContactPhoto());
}

void MainWindow::ShowPhoto(const ContactPhoto &photo)
{
    // The kept copy is the one Save writes out, so the box and the saved file always match.
    m_photo = photo;
    ui->LabelPhoto->setText(m_photo.storedText());
    ui->photoImage->setPixmap(QPixmap::fromImage(m_photo.showsPlaceholder() ? m_placeholder : m_photo.picture()));
}

bool MainWindow::onPhotoMousePressed(QObject *watched, QEvent *event)
{
    // Other objects and events return false and go on unchanged.
    if (watched != ui->photoImage || event->type() != QEvent::MouseButtonPress)
        return false;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("photoMenu"));
    menu.addActions({ui->clearPhotoAction, ui->loadPhotoAction, ui->savePhotoAction});
    // exec blocks until the menu closes; returning true then consumes the press.
    menu.exec(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return true;
}

void MainWindow::onClearPhotoActionTriggered()
{
    ShowPhoto(ContactPhoto());
    // Clearing counts as an edit of the contact, like a loaded photo.
    DoModifiedContact();
}

void MainWindow::onLoadPhotoActionTriggered()
{
    const QString path = FileDialogs::OpenFile(this,
        {Translate(QStringLiteral("JPEG Files")), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}},
        QStringLiteral("jpg"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        ShowPhoto(ContactPhoto::LoadImageFile(path));
    } catch (const PhotoError &e) {
        MessageDialogs::ShowMessage(this, e.message(), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        // The return skips DoModifiedContact: the previous photo stays shown and the contact is
        // not marked as changed.
        return;
    }
    DoModifiedContact();
}

void MainWindow::onSavePhotoActionTriggered()
{
    const QString path = FileDialogs::SaveFile(
        this, {Translate(QStringLiteral("JPG File (*.jpg)")), {QStringLiteral("*.jpg")}}, QStringLiteral("jpg"), false);
    if (path.isEmpty())
        return;
    try {
        // A failed save only shows the message; the photo and the contact stay as they were.
        m_photo.SaveImageFile(path, m_placeholder);
    } catch (const PhotoError &e) {
        MessageDialogs::ShowMessage(this, e.message(), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
    }
}
