/*
 * Decides, before the application object exists, whether the window can reach a display. Usable
 * takes the platform list and the display from the options or from the environment that OfProcess
 * captures. It calls the given probe only for an xcb entry, or when no platform is named and there
 * is no Wayland display. XServerAccepts is such a probe and makes one real connection through
 * libxcb.
 */
#include "core/cli/DisplayCheck.h"

#include <QByteArray>
#include <QStringList>

#include <dlfcn.h>

namespace {

// The three functions of libxcb the probe needs.
struct xcb_connection_t;
using XcbConnect = xcb_connection_t *(*)(const char *, int *);
using XcbHasError = int (*)(xcb_connection_t *);
using XcbDisconnect = void (*)(xcb_connection_t *);

} // namespace

DisplayCheck::Environment DisplayCheck::Environment::OfProcess()
{
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
        qEnvironmentVariable("WAYLAND_DISPLAY")};
}

bool DisplayCheck::Usable(const Environment &environment, const QString &platformOption, const QString &displayOption,
    const XServerProbe &probe)
{
    // An explicit option always wins over the environment, even over a non-empty variable.
    const QString display = displayOption.isEmpty() ? environment.display : displayOption;
    // A server that cannot be asked gets the benefit of the doubt.
    const auto xServer = [&] { return !display.isEmpty() && probe(display).value_or(true); };

    const QString platform = platformOption.isEmpty() ? environment.qpaPlatform : platformOption;
    // Example: "wayland;xcb" returns true at the first entry without probing, while "xcb" alone
    // probes the display.
    const QStringList names = platform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!names.isEmpty()) {
        for (const QString &entry : names) {
            // "name:argument,..." passes arguments to the plugin.
            if (entry.section(QLatin1Char(':'), 0, 0).trimmed() != QLatin1String("xcb") || xServer())
                return true;
        }
        // Every entry was xcb and no X server accepted the display.
        return false;
    }
    // With no platform named, a Wayland display is enough, and then the X server is never probed.
    return !environment.waylandDisplay.isEmpty() || xServer();
}

std::optional<bool> DisplayCheck::XServerAccepts(const QString &display)
{
    void *library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    const auto connect = reinterpret_cast<XcbConnect>(dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<XcbHasError>(dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<XcbDisconnect>(dlsym(library, "xcb_disconnect"));
    std::optional<bool> accepted;
    // A missing symbol leaves `accepted` empty, giving the same answer as a missing library.
    if (connect && hasError && disconnect) {
        const QByteArray name = display.toLocal8Bit();
        // A failed connection is an error object that must be freed too.
        xcb_connection_t *connection = connect(name.constData(), nullptr);
        accepted = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    // The library is closed only after disconnect, so none of its function pointers are used
    // afterwards.
    dlclose(library);
    return accepted;
}

QString DisplayCheck::Message()
{
    return QStringLiteral(
        "cardwright: cannot open a display. Use --export to convert files without a window (see --help).\n");
}
