#include "core/carddav/SyncOutcome.h"

#include "core/i18n/Translator.h"

QString SyncOutcome::Summary() const
{
    QString text = FillPlaceholders(Translate(QStringLiteral("Sent: %s new, %s changed, %s deleted. Received: %s new "
                                                             "or changed, %s deleted. Merged: %s.")),
        {QString::number(sentNew), QString::number(sentChanged), QString::number(deletedOnServer),
            QString::number(received), QString::number(deletedHere), QString::number(merged)});
    if (failed > 0)
        text
            += QLatin1Char(' ') + FillPlaceholders(Translate(QStringLiteral("Failed: %s.")), {QString::number(failed)});
    return text;
}
