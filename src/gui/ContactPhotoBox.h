#pragma once

#include "core/editor/ContactPhoto.h"

#include <QImage>
#include <QObject>

class QAction;
class QLabel;
class QWidget;

// The details panel's photo: the picture (or the placeholder), and the
// menu a click on it opens to clear, load or save the photo.
class ContactPhotoBox : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QLabel *image = nullptr; // shows the picture; a click opens the menu
        QLabel *storedText = nullptr; // holds the photo as it is stored
        QAction *clear = nullptr;
        QAction *load = nullptr;
        QAction *save = nullptr;
    };
    // `window` is the parent of the menu, the file dialogs and the messages.
    ContactPhotoBox(const Widgets &widgets, QWidget *window);

    const ContactPhoto &photo() const { return m_photo; }
    // Shows a photo without counting it as an edit.
    void show(const ContactPhoto &photo);

Q_SIGNALS:
    // The user cleared or loaded a photo.
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearPhoto();
    void loadPhoto();
    void savePhoto();

    Widgets m_widgets;
    QWidget *m_window;
    ContactPhoto m_photo;
    QImage m_placeholder;
};
