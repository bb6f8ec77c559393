#pragma once

#include "core/vcard/LineList.h"
#include "core/vcard/TextDecoder.h"

#include <QByteArrayView>
#include <QString>

#include <stdexcept>

class QIODevice;

// A file that cannot be opened or decoded. message() is the translated text
// to show the user.
class TextFileError : public std::runtime_error {
public:
    explicit TextFileError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The encoding named by the byte-order signature at the start of the data:
// EF BB BF UTF-8, FF FE 00 00 UTF-32LE, 00 00 FE FF UTF-32BE, FE FF UTF-16BE,
// FF FE UTF-16LE, "+/v" UTF-7; anything else (or nothing) the code page.
TextEncoding DetectTextEncoding(QByteArrayView firstBytes);
// The same for the first bytes of a file. Throws TextFileError when the
// file cannot be opened.
TextEncoding DetectTextEncoding(const QString &path);

// The file's size in bytes, -1 when it does not exist.
qint64 FileSizeOf(const QString &path);

// Empties `lines`, then decodes the whole file in `encoding` and adds its
// lines (ended by CR LF, LF or CR; a final line end adds no empty line). A
// UTF-8, UTF-16 or UTF-32 byte-order mark at the start overrides the
// encoding and is not part of the first line. Throws TextFileError when the
// file cannot be read or its bytes are not valid in the encoding.
void ReadTextLines(const QString &path, TextEncoding encoding, LineList &lines);

// Reads strictly as UTF-8 and, when that fails, again in the code page; a
// byte-order mark still decides. Empties `lines` first. Returns Utf8, or
// Ansi when the code page was the fall-back.
TextEncoding ReadTextLinesUtf8OrAnsi(const QString &path, LineList &lines);

// The workers behind the above, reading from an open device and appending
// to `lines`. On an error the lines added so far are removed again and
// TextFileError names `fileName`. With `joinFolds`, UTF-8 text first loses
// every fold that splits a character (a line break and one blank before a
// UTF-8 continuation byte), as vCard writers leave them.
void AppendTextLines(
    QIODevice &device, TextEncoding encoding, LineList &lines, const QString &fileName, bool joinFolds = false);
// The rule for vCard files: DetectTextEncoding, where no signature also
// recognises UTF-16 without a mark by its first two ASCII characters; no
// signature means strict UTF-8 with the code page as fall-back; any other
// encoding is read once. The UTF-8 readings join folds inside characters;
// the code page reads the original bytes. Returns the encoding read in:
// Ansi only when UTF-8 failed and the code page was the fall-back.
TextEncoding AppendTextLinesDetected(QIODevice &device, LineList &lines, const QString &fileName);
TextEncoding AppendTextLinesDetected(const QString &path, LineList &lines);
