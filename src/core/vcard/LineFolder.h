#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Folds vCard text for 3.0 and 4.0 files: a physical line longer than 75
// octets (its UTF-8, line end not counted) is broken with CR LF and one
// space, which readers remove again. A break never falls inside a
// character's UTF-8 sequence or between the halves of a surrogate pair.
// Lines of a quoted-printable value (the line that names the encoding and
// those after its soft breaks) stay as they are: their readers join them
// by the "=" at the end, not by unfolding. So does the photo's block (the
// PHOTO line and its indented Base64 lines, already broken into lines of
// their own): its lines are read back as the photo's own line breaks.
class LineFolder {
public:
    static constexpr int kMaxOctets = 75;

    // Receives the folded text piece by piece; false stops the folding.
    using Emit = std::function<bool(QStringView piece)>;

    // Folds `text` (lines each ending in CR LF; a last line without an end
    // is folded too) and hands it on in pieces of about `chunk` characters,
    // so a huge value is never copied whole. False when `sink` stopped it.
    static bool Fold(QStringView text, qsizetype chunk, const Emit &sink);
    // Folds one entry, `head` and `tail` joined and a line end after them,
    // exactly as Fold() would fold the joined text, without joining them.
    static bool FoldEntry(QStringView head, QStringView tail, qsizetype chunk, const Emit &sink);
    // The same, appended to `out`.
    static void Append(QString &out, QStringView text);
    static QString Folded(QStringView text);

    // Whether any line of `text` is longer than kMaxOctets.
    static bool NeedsFolding(QStringView text);
};
