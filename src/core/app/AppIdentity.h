#pragma once

#include <QString>

// The identity values derived once from the executable's version record.
struct AppIdentity {
    QString AppCompany;
    QString AppProduct;
    QString AppCaption; // AppCompany + " - " + AppProduct
    QString AppVersion; // "%d.%d" of the file version's major and minor

    // Throws VersionInfoError when the executable carries no version record.
    static AppIdentity fromExecutable(const QString &executablePath);
};
