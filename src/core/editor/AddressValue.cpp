#include "core/editor/AddressValue.h"

#include <QStringList>

namespace AddressValue {

QString Flatten(const QString &stored)
{
    QString text = stored;
    text.replace(u';', u' ');
    return text.trimmed();
}

Components Split(const QString &stored)
{
    Components components;
    const QStringList pieces = stored.split(u';', Qt::KeepEmptyParts);
    for (int i = 0; i < kComponentCount && i < pieces.size(); ++i)
        components[size_t(i)] = pieces[i];
    return components;
}

QString Join(const Components &components)
{
    // ";" separates the parts in the stored form, so one typed inside a
    // part is kept as ",": the parts then always come back in their boxes.
    const auto part = [](QString text) { return text.replace(u';', u','); };
    QString stored = part(components[0]);
    for (size_t i = 1; i < components.size(); ++i)
        stored += u';' + part(components[i]);
    return stored;
}

} // namespace AddressValue
