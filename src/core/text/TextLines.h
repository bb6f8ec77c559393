#pragma once

#include <QString>
#include <QStringList>

// Splits text into lines ending in CR LF, a lone LF or a lone CR. A final
// line end does not start another (empty) line.
QStringList SplitLines(QStringView text);
