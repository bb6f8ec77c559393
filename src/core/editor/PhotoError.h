#pragma once

#include <QString>

#include <stdexcept>

// A photo file that cannot be read, is not a picture of the expected kind,
// or cannot be written. The message is ready to be shown.
class PhotoError : public std::runtime_error {
public:
    explicit PhotoError(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromStdString(what()); }
};
