#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

// Writes all of `bytes`, going on after a short write. A device that runs
// out of room first accepts part of the data without an error; only the
// next write fails and sets the reason (errorString()), such as "No space
// left on device". False when not everything was written.
bool WriteAll(QIODevice &device, QByteArrayView bytes);

// Writes a whole file in one step through QSaveFile: on any failure an
// earlier file at `path` stays as it was. False when nothing was written;
// `reason` then says why.
bool SaveAll(const QString &path, QByteArrayView bytes, QString &reason);
