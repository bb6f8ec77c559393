/*
 * Builds the photo of the edited contact either from its stored text or from a JPEG file, and
 * writes it back out for Save Image. FromStoredText keeps the text even when it decodes to
 * nothing, so Save stores it unchanged. LoadImageFile turns the file bytes into stored text and
 * also keeps the bytes, so Save Image writes that same file. Open, read, decode and write failures
 * are thrown as PhotoError, with the path given in native separators.
 */
#include "core/editor/ContactPhoto.h"

#include "core/editor/JpegCodec.h"
#include "core/editor/PhotoError.h"
#include "core/editor/PhotoText.h"
#include "core/i18n/Translator.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

ContactPhoto ContactPhoto::FromStoredText(const QString &text)
{
    ContactPhoto photo;
    // The text is kept before any decoding, so an unreadable photo is still stored back as held;
    // only the picture stays null and the placeholder shows.
    photo.m_text = text;
    if (text.isEmpty())
        return photo;
    QByteArray bytes = PhotoText::Decode(text);
    PhotoCodec::DecodedPhoto decoded = PhotoCodec::DecodeImageBytes(bytes);
    if (decoded.image.isNull())
        return photo;
    photo.m_picture = std::move(decoded.image);
    photo.m_format = decoded.format;
    // The bytes are kept so that SaveImageBytes returns the photo's own file instead of encoding
    // the picture again.
    photo.m_fileBytes = std::move(bytes);
    return photo;
}

ContactPhoto ContactPhoto::LoadImageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PhotoError(Translate(QStringLiteral("Cannot open the file %s."))
                             .replace(QLatin1String("%s"), QDir::toNativeSeparators(path)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PhotoError(Translate(QStringLiteral("Cannot read the file %s."))
                             .replace(QLatin1String("%s"), QDir::toNativeSeparators(path)));
    QString detail;
    // On failure `detail` receives the decoder's reason, which is appended to the message after a
    // line break.
    QImage picture = JpegCodec::Decode(bytes, &detail);
    if (picture.isNull())
        throw PhotoError(Translate(QStringLiteral("The file is not a JPEG picture that can be shown."))
            + QStringLiteral("\n") + detail);

    ContactPhoto photo;
    photo.m_text = PhotoText::Encode(bytes);
    photo.m_picture = std::move(picture);
    photo.m_format = PhotoCodec::PhotoFormat::Jpeg;
    photo.m_fileBytes = std::move(bytes);
    return photo;
}

QByteArray ContactPhoto::SaveImageBytes(const QImage &placeholder) const
{
    if (showsPlaceholder())
        return PhotoCodec::EncodePng(placeholder);
    return m_fileBytes;
}

void ContactPhoto::SaveImageFile(const QString &path, const QImage &placeholder) const
{
    const QByteArray bytes = SaveImageBytes(placeholder);
    QSaveFile file(path);
    // An empty byte result counts as a failed write. QSaveFile replaces the target only on commit,
    // so a failure leaves an existing file as it was.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PhotoError(Translate(QStringLiteral("Cannot write the file %s."))
                             .replace(QLatin1String("%s"), QDir::toNativeSeparators(path)));
}
