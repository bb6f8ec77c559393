#include "gui/FieldColumns.h"

#include <QEvent>
#include <QGridLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The right-hand column starts after the left one's labels, fields and
// photo column.
constexpr int kRightColumnOffset = 3;
// Half-way between the two widths, so a width near the switch does not
// flip the layout back and forth.
constexpr int kHysteresis = 40;

} // namespace

FieldColumns::FieldColumns(QGridLayout *grid, int firstRightRow, QWidget *watched)
    : QObject(watched), m_grid(grid), m_firstRightRow(firstRightRow)
{
    setObjectName(QStringLiteral("fieldColumns"));
    for (int i = 0; i < grid->count(); ++i) {
        Placed p {grid->itemAt(i), 0, 0, 0, 0};
        grid->getItemPosition(i, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        m_lastRow = std::max(m_lastRow, p.row);
        m_items.push_back(p);
    }
    watched->installEventFilter(this);
}

bool FieldColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        const int width = static_cast<QWidget *>(watched)->width();
        if (!m_two && width >= kTwoColumnWidth)
            arrange(true);
        else if (m_two && width < kTwoColumnWidth - kHysteresis)
            arrange(false);
    }
    return QObject::eventFilter(watched, event);
}

void FieldColumns::arrange(bool two)
{
    m_two = two;
    while (m_grid->count() > 0)
        m_grid->takeAt(0);
    const int rightRows = m_lastRow - m_firstRightRow;
    for (const Placed &p : m_items) {
        int row = p.row, column = p.column, columnSpan = p.columnSpan;
        if (two && p.row == m_lastRow) {
            // The closing spacer goes under the longer column.
            row = std::max(m_firstRightRow, rightRows);
            columnSpan = kRightColumnOffset + 2;
        } else if (two && p.row >= m_firstRightRow) {
            row = p.row - m_firstRightRow;
            column = p.column + kRightColumnOffset;
        }
        m_grid->addItem(p.item, row, column, p.rowSpan, columnSpan);
        // Taking a row's layout out of the grid let go of its ownership.
        if (QLayout *nested = p.item->layout(); nested && !nested->parent())
            nested->setParent(m_grid);
    }
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(kRightColumnOffset + 1, two ? 1 : 0);
}
