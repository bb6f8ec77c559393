#pragma once

#include <QString>

#include <functional>
#include <optional>

// Whether the window has a display to go to. Qt's platform plugin ends the
// process with an abort when it cannot reach one, so the check runs before
// the application object is made.
class DisplayCheck {
public:
    // The variables that choose and reach the display.
    struct Environment {
        QString qpaPlatform; // QT_QPA_PLATFORM
        QString display; // DISPLAY
        QString waylandDisplay; // WAYLAND_DISPLAY

        static Environment OfProcess();
    };

    // Whether an X server accepts a connection to the display; none when
    // that cannot be found out.
    using XServerProbe = std::function<std::optional<bool>(const QString &display)>;

    // The platform comes from `platformOption` (-platform) or QT_QPA_PLATFORM,
    // a list separated by ";" that Qt tries in turn. A platform other than
    // xcb (offscreen, wayland, vnc, ...) is left to Qt. For xcb, and when no
    // platform is named, the display (`displayOption` or DISPLAY) must be
    // one the X server accepts; with no platform named a Wayland display
    // will do too.
    static bool Usable(const Environment &environment, const QString &platformOption, const QString &displayOption,
        const XServerProbe &probe);

    // Connects to the X server of the display through libxcb, as Qt's X11
    // plugin does. libxcb is loaded at run time: the check adds no build or
    // package dependency, and without the library the plugin cannot run
    // either. None when the library cannot be loaded.
    static std::optional<bool> XServerAccepts(const QString &display);

    static QString Message();
};
