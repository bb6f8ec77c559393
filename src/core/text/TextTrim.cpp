/*
 * Narrows the view from both ends without copying; a text of only spaces and controls yields an
 * empty view.
 */
#include "core/text/TextTrim.h"

QStringView TrimControl(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}
