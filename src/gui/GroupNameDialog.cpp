/*
 * Ask takes its answer from the test handler or from an editable QInputDialog list, then trims it;
 * a cancelled or blank answer gives nullopt.
 */
#include "gui/GroupNameDialog.h"

#include <QInputDialog>

#include <algorithm>

namespace {

GroupNameDialog::TestHandler &handler()
{
    static GroupNameDialog::TestHandler h;
    return h;
}

} // namespace

namespace GroupNameDialog {

void SetTestHandler(TestHandler h)
{
    handler() = std::move(h);
}

std::optional<QString> Ask(
    QWidget *parent, const QString &caption, const QString &label, const QStringList &names, const QString &initial)
{
    std::optional<QString> answer;
    if (handler()) {
        answer = handler()({label, caption, names});
    } else {
        QStringList items = names;
        // An initial name not in the list is prepended so it shows selected: initial "Work" with
        // names {"Family"} gives {"Work", "Family"} at index 0.
        if (!initial.isEmpty() && !items.contains(initial))
            items.prepend(initial);
        // indexOf returns -1 when initial is absent, which is clamped to the first item.
        const qsizetype current = std::max<qsizetype>(0, items.indexOf(initial));
        bool ok = false;
        // The true argument makes the list editable, so a new name can be typed.
        const QString text = QInputDialog::getItem(parent, caption, label, items, int(current), true, &ok);
        if (ok)
            answer = text;
    }
    // The handler's answer goes through the same trimming, so "  " gives nullopt.
    if (!answer || answer->trimmed().isEmpty())
        return std::nullopt;
    return answer->trimmed();
}

} // namespace GroupNameDialog
