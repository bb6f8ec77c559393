#pragma once

#include "gui/MessageDialogs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Asks for a group's name: a list of the book's groups to pick from, in
// which a new name may be typed. Like MessageDialogs it has a test hook, so
// window tests answer without a modal dialog.
namespace GroupNameDialog {

// The name chosen or typed, trimmed; none when the user cancelled or left
// it blank.
std::optional<QString> Ask(QWidget *parent, const QString &caption, const QString &label, const QStringList &names,
    const QString &initial = QString());

// While installed, Ask shows nothing and returns what the handler does. The
// handler sees the caption, the label as the message and the names offered
// as the button captions.
using TestHandler = std::function<std::optional<QString>(const MessageDialogs::Shown &)>;
void SetTestHandler(TestHandler handler);

} // namespace GroupNameDialog
