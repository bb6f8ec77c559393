#pragma once

#include "core/editor/PhotoCodec.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// The photo of the contact being edited: the stored photo text, which Save
// writes back exactly as held, and the picture to show. A stored text that
// holds no readable picture is kept; only the placeholder is shown for it.
class ContactPhoto {
public:
    // No photo: empty text, the placeholder is shown (a new contact, Clear
    // Image).
    ContactPhoto() = default;

    // Showing a contact: holds `text` and decodes it when it is not empty.
    static ContactPhoto FromStoredText(const QString &text);
    // Load Image: the file must be a JPEG picture; its bytes are kept
    // unchanged and stored as Base64. Throws PhotoError otherwise.
    static ContactPhoto LoadImageFile(const QString &path);

    // The text Save stores under "Photo".
    const QString &storedText() const { return m_text; }
    // True when the placeholder is shown instead of a picture.
    bool showsPlaceholder() const { return m_picture.isNull(); }
    // The picture to show; null when the placeholder is shown.
    const QImage &picture() const { return m_picture; }
    PhotoCodec::PhotoFormat format() const { return m_format; }

    // The file bytes Save Image writes: the photo's own file bytes as they
    // were (JPEG, PNG, GIF or BMP), or `placeholder` as PNG when the
    // placeholder is shown.
    QByteArray SaveImageBytes(const QImage &placeholder) const;
    // Writes SaveImageBytes to `path`, replacing an existing file. Throws
    // PhotoError when the file cannot be written.
    void SaveImageFile(const QString &path, const QImage &placeholder) const;

private:
    QString m_text;
    QImage m_picture;
    PhotoCodec::PhotoFormat m_format = PhotoCodec::PhotoFormat::None;
    QByteArray m_fileBytes; // the decoded picture's file, for Save Image
};
