#include "core/cli/WindowOptions.h"

#include <QCommandLineParser>

namespace {

// The options QGuiApplication and QApplication read themselves (with one or
// two dashes). They are accepted so that "-platform offscreen" or
// "-style Fusion" keep working; the window never sees them.
const char *const kToolkitValued[]
    = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry", "qwindowicon",
        "icon", "qwindowtitle", "title", "session", "display", "name", "style", "stylesheet", "qmljsdebugger"};
const char *const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

} // namespace

ParsedWindowOptions WindowOptions::Parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // The toolkit's options are words after a single dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char *name : kToolkitValued)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : kToolkitFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // The parser wants the program name first.
    if (!parser.parse(QStringList {QStringLiteral("cardwright")} + arguments))
        return {std::nullopt, parser.errorText()};

    WindowOptions o;
    o.files = parser.positionalArguments();
    o.platform = parser.value(QStringLiteral("platform"));
    o.display = parser.value(QStringLiteral("display"));
    return {std::move(o), QString()};
}
