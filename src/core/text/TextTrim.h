#pragma once

#include <QStringView>

// The text without leading and trailing characters of code 32 or less
// (spaces and control characters); other white space is kept.
QStringView TrimControl(QStringView text);
