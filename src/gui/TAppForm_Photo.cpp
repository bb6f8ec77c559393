// The contact photo box and its shortcut menu.
#include "core/editor/PhotoError.h"
#include "core/i18n/Translator.h"
#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"
#include "gui/TAppForm.h"
#include "ui_TAppForm.h"

#include <QMenu>
#include <QMouseEvent>

// Shows the contact's photo in an image box and offers clear, load and save through a shortcut
// menu that any mouse press on the box opens. Every change of photo goes through ShowPhoto, which
// keeps m_photo, the label and the picture in step. Clearing and loading then mark the contact
// modified, while saving leaves it unmodified. SetupPhoto must run first, since it loads the
// placeholder image that ShowPhoto and the save both use.
void TAppForm::SetupPhoto()
{
    m_placeholder = QImage(QStringLiteral(":/images/placeholder.png"));
    ui->Image1->installEventFilter(this);
    connect(ui->ClearImage1, &QAction::triggered, this, &TAppForm::ClearImage1Click);
    connect(ui->LoadImage1, &QAction::triggered, this, &TAppForm::LoadImage1Click);
    connect(ui->SaveImage1, &QAction::triggered, this, &TAppForm::SaveImage1Click);
    ShowPhoto(ContactPhoto());
}

void TAppForm::ShowPhoto(const ContactPhoto &photo)
{
    m_photo = photo;
    ui->LabelPhoto->setText(m_photo.storedText());
    // When the photo reports showsPlaceholder, the box shows the bundled placeholder instead of
    // the photo's own picture.
    ui->Image1->setPixmap(QPixmap::fromImage(m_photo.showsPlaceholder() ? m_placeholder : m_photo.picture()));
}

bool TAppForm::Image1MouseDown(QObject *watched, QEvent *event)
{
    // A press with any button opens the menu; returning true keeps the press from reaching the
    // image box, while all other events pass on.
    if (watched != ui->Image1 || event->type() != QEvent::MouseButtonPress)
        return false;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu2"));
    menu.addActions({ui->ClearImage1, ui->LoadImage1, ui->SaveImage1});
    menu.exec(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return true;
}

void TAppForm::ClearImage1Click()
{
    ShowPhoto(ContactPhoto());
    DoModifiedContact();
}

void TAppForm::LoadImage1Click()
{
    const QString path = FileDialogs::OpenFile(this,
        {Translate(QStringLiteral("JPEG Files")), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}},
        QStringLiteral("jpg"));
    // An empty path ends here, leaving the photo and the modified state as they were.
    if (path.isEmpty())
        return;
    try {
        ShowPhoto(ContactPhoto::LoadImageFile(path));
    } catch (const PhotoError &e) {
        MessageDialogs::ShowMessage(this, e.message(), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        // On a failed load the earlier photo stays shown and the contact is not marked modified.
        return;
    }
    DoModifiedContact();
}

void TAppForm::SaveImage1Click()
{
    const QString path = FileDialogs::SaveFile(
        this, {Translate(QStringLiteral("JPG File (*.jpg)")), {QStringLiteral("*.jpg")}}, QStringLiteral("jpg"), false);
    if (path.isEmpty())
        return;
    // Saving does not change the contact, so no modified mark follows; a failure is only reported.
    try {
        m_photo.SaveImageFile(path, m_placeholder);
    } catch (const PhotoError &e) {
        MessageDialogs::ShowMessage(this, e.message(), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
    }
}
