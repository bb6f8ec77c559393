#pragma once

#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class QTableWidget;
class QTableWidgetItem;
class QToolButton;

// The details panel's list of the property lines a contact keeps without a
// field: one row per line, a caption and its value. Values can be edited in
// place, rows deleted and common lines (or one of a custom name) added.
// Rows that were not edited give back their stored line unchanged. The
// CATEGORIES lines are left to the panel's groups row.
class KeptLinesBox : public QWidget {
    Q_OBJECT
public:
    explicit KeptLinesBox(QWidget *parent = nullptr);

    // Shows a contact's kept lines (the stored form, LF-joined).
    void setStored(const QString &stored);
    // The lines as they now stand, in the stored form.
    QString stored() const;
    // Captions follow the chosen language.
    void retranslate();

Q_SIGNALS:
    void changed();

private:
    void addRow(const QString &line, bool custom);
    void addChoice(const QString &head, bool custom);
    void deleteSelected();
    void fitHeight();
    QString lineOf(int row) const;
    void itemChanged(QTableWidgetItem *item);

    QTableWidget *m_table;
    QToolButton *m_add;
    QToolButton *m_delete;
    bool m_filling = false;
    // The CATEGORIES lines, with their places among the lines: the groups
    // row shows and changes them.
    std::vector<std::pair<qsizetype, QString>> m_groupLines;
};
