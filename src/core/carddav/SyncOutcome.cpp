#include "core/carddav/SyncOutcome.h"

#include "core/i18n/Translator.h"

QString FillPlaceholders(QString text, const QStringList &values)
{
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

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
