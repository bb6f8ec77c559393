#pragma once

#include <QString>

// How the details panel shows ";"-joined values on one line. The stored
// values keep every part: a box that is not edited saves them unchanged.
namespace PanelText {

// The address's non-empty parts, each trimmed, joined by one space:
// ";;Rue de la Paix 1;Paris;;75002;" reads "Rue de la Paix 1 Paris 75002".
QString AddressLine(const QString &stored);

// The organization without its empty trailing units: "Bäckerei Müller
// GmbH;" reads "Bäckerei Müller GmbH"; inner units stay as they are.
QString OrganizationLine(const QString &stored);

} // namespace PanelText
