/*
 * Quotes are doubled before the text is wrapped, so only the two added quotes delimit the literal.
 */
#include "core/store/SqlQuote.h"

QString SqlQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
