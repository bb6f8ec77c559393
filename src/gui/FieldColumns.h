#pragma once

#include <QObject>

#include <vector>

class QGridLayout;
class QLayoutItem;
class QWidget;

// The details panel's rows of a label and a field, in one column or, when
// the panel is wide, in two: half the rows, so the panel needs no scroll
// bar on a laptop's screen and its fields do not stretch over the width.
class FieldColumns : public QObject {
    Q_OBJECT
public:
    // `grid` holds one label column and one field column (and the photo
    // beside the first rows) as designed; rows from `firstRightRow` on go
    // to the right-hand column when `watched` (the panel's visible area)
    // is at least kTwoColumnWidth wide.
    FieldColumns(QGridLayout *grid, int firstRightRow, QWidget *watched);

    static constexpr int kTwoColumnWidth = 780;

    bool twoColumns() const { return m_two; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Placed {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };

    void arrange(bool two);

    QGridLayout *m_grid;
    int m_firstRightRow;
    int m_lastRow = 0; // the row of the closing spacer
    std::vector<Placed> m_items; // positions as designed
    bool m_two = false;
};
