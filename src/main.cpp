#include "core/app/AppIdentity.h"
#include "core/app/VersionInfo.h"
#include "gui/TAppForm.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// The executable as the kernel sees it: valid before any Qt object exists.
constexpr const char *kSelf = "/proc/self/exe";

int printVersion()
{
    try {
        const AppIdentity id = AppIdentity::fromExecutable(QString::fromLatin1(kSelf));
        std::printf("%s %s\n", qPrintable(id.AppProduct), qPrintable(id.AppVersion));
        return 0;
    } catch (const VersionInfoError &e) {
        std::fprintf(stderr, "cardwright: %s\n", e.what());
        return 1;
    }
}

void printUsage()
{
    std::printf("Usage: cardwright [FILE.vcf|FILE.csv]...\n"
                "       cardwright --version\n");
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0)
            return printVersion();
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage();
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cardwright"));
    try {
        TAppForm form(WorkspaceOptions::forApplication());
        form.show();
        return app.exec();
    } catch (const VersionInfoError &e) {
        std::fprintf(stderr, "cardwright: %s\n", e.what());
        return 1;
    }
}
