#include "gui/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace AccessibleNames {

namespace {

// Set on names given here, so a later run may replace them.
const char *const kAssigned = "accessibleNameAssigned";

QString readable(QString text)
{
    // "&&" is a shown ampersand, a single "&" marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text.trimmed();
}

QString labelText(const QLayoutItem *item)
{
    const auto *label = item ? qobject_cast<const QLabel *>(item->widget()) : nullptr;
    return label && label->pixmap().isNull() ? readable(label->text()) : QString();
}

// The layout that holds the widget directly, searched from its parent's.
QLayout *layoutHolding(QLayout *layout, const QWidget *widget, int &index)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget) {
            index = i;
            return layout;
        }
        if (QLayout *found = layoutHolding(item->layout(), widget, index))
            return found;
    }
    return nullptr;
}

// The text of a label before the widget: to its left in a grid row (or in
// the grid row's nested layout), or just before it in a box layout.
QString labelBefore(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    int index = -1;
    QLayout *layout = parent ? layoutHolding(parent->layout(), widget, index) : nullptr;
    if (!layout)
        return {};
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return column > 0 ? labelText(grid->itemAtPosition(row, column - 1)) : QString();
    }
    if (index > 0) {
        if (const QString text = labelText(layout->itemAt(index - 1)); !text.isEmpty())
            return text;
    }
    // The first control of a row's nested layout takes the grid's label.
    if (index == 0 && parent->layout() != layout) {
        if (auto *grid = qobject_cast<QGridLayout *>(parent->layout())) {
            for (int i = 0; i < grid->count(); ++i) {
                if (grid->itemAt(i)->layout() != layout)
                    continue;
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                return column > 0 ? labelText(grid->itemAtPosition(row, column - 1)) : QString();
            }
        }
    }
    return {};
}

QString buddyText(const QWidget *widget, const QWidget *window)
{
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy() == widget)
            return readable(label->text());
    }
    return {};
}

QString surroundingTitle(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (const auto *group = qobject_cast<const QGroupBox *>(w); group && !group->title().trimmed().isEmpty())
            return readable(group->title());
        if (w->isWindow())
            return readable(w->windowTitle());
    }
    return {};
}

QString nameFor(const QWidget *widget, const QWidget *window)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (const QString text = readable(button->text()); !text.isEmpty())
            return text;
    }
    if (const QString text = buddyText(widget, window); !text.isEmpty())
        return text;
    if (const QString text = labelBefore(widget); !text.isEmpty())
        return text;
    if (const QString text = readable(widget->toolTip()); !text.isEmpty())
        return text;
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    return surroundingTitle(widget);
}

} // namespace

bool IsControl(const QWidget *widget)
{
    // The parts of a compound control (a list's headers, corner button and
    // editors, a combo box's list, a text box's clear button) and scroll
    // bars are read with the control they belong to.
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    // A combo box's drop-down list lives in a popup window of its own.
    if (widget->parentWidget() && widget->parentWidget()->inherits("QComboBoxPrivateContainer"))
        return false;
    for (const QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QComboBox *>(w)
            || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QLineEdit *>(w))
            return false;
    }
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget);
}

void Assign(QWidget *window)
{
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!IsControl(widget))
            continue;
        if (!widget->accessibleName().isEmpty() && !widget->property(kAssigned).toBool())
            continue; // named by hand
        widget->setAccessibleName(nameFor(widget, window));
        widget->setProperty(kAssigned, true);
    }
}

} // namespace AccessibleNames
