/*
 * Checks the version record read from executables and the AppIdentity built from it. The inputs
 * are a fixture with known fields, the test binary itself and files holding no record. The fixture
 * path and the expected project version come from preprocessor macros.
 */
#include "core/app/AppIdentity.h"
#include "core/app/VersionInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::selfExecutable;

TEST(VersionInfo, ReadsTheRecordOfAnotherExecutable)
{
    const TEXEVersionData d = GetEXEVersionData(QStringLiteral(CW_VERSION_FIXTURE));
    EXPECT_EQ(d.CompanyName, "QUORBIT");
    EXPECT_EQ(d.ProductName, "Cardwright");
    EXPECT_EQ(d.FileVersion, "2.5.0.0");
    // Fields missing from the record read as empty strings, not errors.
    EXPECT_EQ(d.Comments, ""); // absent from the record
    EXPECT_EQ(d.PrivateBuild, "");
    EXPECT_FALSE(d.FileDescription.isEmpty());
    EXPECT_EQ((GetEXEFileVersion(QStringLiteral(CW_VERSION_FIXTURE))), (TFileVersion {2, 5, 0, 0}));
}

TEST(VersionInfo, IdentityFromTheFileVersion)
{
    const AppIdentity id = AppIdentity::fromExecutable(QStringLiteral(CW_VERSION_FIXTURE));
    EXPECT_EQ(id.AppCompany, "QUORBIT");
    EXPECT_EQ(id.AppProduct, "Cardwright");
    EXPECT_EQ(id.AppCaption, "QUORBIT - Cardwright");
    EXPECT_EQ(id.AppVersion, "2.5");
}

TEST(VersionInfo, OwnRecordCarriesTheProjectVersionAndComments)
{
    const AppIdentity id = AppIdentity::fromExecutable(selfExecutable());
    EXPECT_EQ(id.AppVersion, CW_PROJECT_VERSION);
    EXPECT_EQ(GetEXEVersionData(selfExecutable()).Comments, "Test build");
}

// Covers plain text, the fixture's first 100 bytes, a path that does not exist and a system
// executable the test expects to lack a record; each must raise VersionInfoError.
TEST(VersionInfo, FilesWithoutARecordRaise)
{
    testsupport::ProgramFolder folder;
    const QString text = folder.file(QStringLiteral("plain.txt"));
    testsupport::writeFile(text, "not an executable");
    const QString truncated = folder.file(QStringLiteral("truncated"));
    testsupport::writeFile(truncated, testsupport::readFile(QStringLiteral(CW_VERSION_FIXTURE)).left(100));

    for (const QString &path : {text, truncated, folder.file(QStringLiteral("missing")), QStringLiteral("/bin/sh")}) {
        EXPECT_THROW(GetEXEVersionData(path), VersionInfoError) << path.toStdString();
    }
}
