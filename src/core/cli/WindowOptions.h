#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct ParsedWindowOptions;

// The command line of the window: the files to import and the toolkit's own
// options (-platform, -style, -display, ...), which QApplication takes out
// of the arguments itself. Any other option is a usage error, as in the
// headless export.
struct WindowOptions {
    QStringList files;
    QString platform; // -platform NAME; empty when not given
    QString display; // -display NAME; empty when not given

    // Parses the arguments after the program name.
    static ParsedWindowOptions Parse(const QStringList &arguments);
};

struct ParsedWindowOptions {
    std::optional<WindowOptions> options;
    QString error; // set when options is empty
};
