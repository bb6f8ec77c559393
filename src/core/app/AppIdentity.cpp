/*
 * Builds the program's identity from the executable's version record: company and product names, a
 * caption joining them, and a major.minor version text.
 */
#include "core/app/AppIdentity.h"

#include "core/app/VersionInfo.h"

AppIdentity AppIdentity::fromExecutable(const QString &executablePath)
{
    const TEXEVersionData data = GetEXEVersionData(executablePath);
    const TFileVersion version = GetEXEFileVersion(executablePath);
    AppIdentity id;
    id.AppCompany = data.CompanyName;
    id.AppProduct = data.ProductName;
    id.AppCaption = id.AppCompany + QStringLiteral(" - ") + id.AppProduct;
    id.AppVersion = QStringLiteral("%1.%2").arg(version[0]).arg(version[1]);
    return id;
}
