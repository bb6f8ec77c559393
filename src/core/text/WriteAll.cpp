#include "core/text/WriteAll.h"

#include <QIODevice>
#include <QSaveFile>

bool WriteAll(QIODevice &device, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qint64 written = device.write(bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

bool SaveAll(const QString &path, QByteArrayView bytes, QString &reason)
{
    QSaveFile file(path);
    // Never fall back to writing the target in place: a failure would leave
    // a half file where the earlier one was.
    file.setDirectWriteFallback(false);
    if (file.open(QIODevice::WriteOnly) && WriteAll(file, bytes) && file.commit())
        return true;
    reason = file.errorString();
    return false;
}
