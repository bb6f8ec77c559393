#include "core/app/AppIdentity.h"
#include "core/app/VersionInfo.h"
#include "core/cli/DisplayCheck.h"
#include "core/cli/HeadlessExport.h"
#include "core/cli/HeadlessOptions.h"
#include "core/cli/WindowOptions.h"
#include "gui/MainWindow.h"
#ifdef CARDWRIGHT_TEST_DRIVER
#include "gui/TestDriver.h"
#endif

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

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
    std::fputs(HeadlessOptions::Usage().toUtf8().constData(), stdout);
}

// The headless export needs no display: a core application only.
int runHeadless(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Cardwright"));
    return HeadlessExport::Main(QCoreApplication::arguments().mid(1), HeadlessEnvironment::forApplication());
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The window's command line and display, checked before QApplication
// exists: a usage error, or Qt's abort without a display, would otherwise
// end the run with no word a user can act on. Returns the exit status, or
// none when the window may start.
std::optional<int> windowRefused(const QStringList &arguments)
{
    const ParsedWindowOptions parsed = WindowOptions::Parse(arguments);
    if (!parsed.options) {
        std::fputs(HeadlessOptions::UsageError(parsed.error).toUtf8().constData(), stderr);
        return HeadlessOptions::kExitUsage;
    }
    if (!DisplayCheck::Usable(DisplayCheck::Environment::OfProcess(), parsed.options->platform, parsed.options->display,
            DisplayCheck::XServerAccepts)) {
        std::fputs(DisplayCheck::Message().toUtf8().constData(), stderr);
        return 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--version") == 0)
            return printVersion();
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage();
            return 0;
        }
    }
    const QStringList arguments = argumentsOf(argc, argv);
    if (HeadlessOptions::Requested(arguments))
        return runHeadless(argc, argv);
    if (const std::optional<int> status = windowRefused(arguments))
        return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cardwright"));
    try {
        const std::unique_ptr<MainWindow> form
            = MainWindow::Open(QCoreApplication::arguments(), WorkspaceOptions::forApplication());
#ifdef CARDWRIGHT_TEST_DRIVER
        // Before the event loop runs the window's first timers.
        TestDriver::InstallIfRequested(*form);
#endif
        return app.exec();
    } catch (const VersionInfoError &e) {
        std::fprintf(stderr, "cardwright: %s\n", e.what());
        return 1;
    }
}
