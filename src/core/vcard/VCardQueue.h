#pragma once

#include "core/vcard/LineList.h"
#include "core/vcard/TextDecoder.h"
#include "core/vcard/VCardVersion.h"

#include <QString>

// Queuing vCard files for one import: reading each file into the pending
// lines and finding the vCard version the export should follow.

// The version whose VERSION line the lines hold. Each test looks for a
// whole line equal to "VERSION:4.0", "VERSION:3.0" or "VERSION:2.1"
// (ASCII letter case ignored, no blanks around); 2.1 beats 3.0 beats 4.0.
// None: no such line, the export version stays as it was.
VCardVersion DetectVCardVersion(const LineList &lines, qsizetype from = 0);

// A warning box to show: its caption and text, both translated.
struct FileWarning {
    QString caption;
    QString text;
};

// "The file is empty!", the file name and advice, separated by two CRs.
FileWarning EmptyFileWarning(const QString &path);
// The message of a file that could not be read, under "WARNING".
FileWarning ReadErrorWarning(const QString &message);

struct VCardFileResult {
    // False when the file does not exist: nothing was done or is shown.
    bool exists = false;
    // The file has 0 bytes: show EmptyFileWarning (reading still went on).
    bool emptyFile = false;
    // Not empty when the file could not be read or decoded: show
    // ReadErrorWarning(error). Nothing of the file was added.
    QString error;
    // Lines added, the closing empty line included.
    qsizetype linesAdded = 0;
    // DetectVCardVersion over all of the pending lines after this file;
    // None when nothing was added.
    VCardVersion version = VCardVersion::None;
    // The encoding the file was read in; Ansi only as the fall-back after
    // UTF-8 failed.
    TextEncoding encoding = TextEncoding::Utf8;
};

// Queues one file: reads it (a byte-order signature, or the zero bytes of
// UTF-16 without one, decides its encoding; otherwise strict UTF-8 with the
// ANSI code page as the fall-back), appends
// its lines and one empty line to `importLines`, and detects the version.
VCardFileResult queueVCardFile(LineList &importLines, const QString &path);
