#pragma once

#include "core/Workspace.h"

#include <QTableWidget>

#include <optional>
#include <vector>

// The contacts of one duplicate group side by side: a column per contact,
// a row per field that one of them fills. The first row ticks the contacts
// that take part in the merge; rows whose values differ among them are
// marked, and in the rows of one-value fields that differ the user ticks
// the value the merged contact keeps (the first contact's by default).
class DuplicateReview : public QTableWidget {
    Q_OBJECT
public:
    explicit DuplicateReview(QWidget *parent = nullptr);

    // Shows the contacts, all ticked except those marked as other people
    // than an earlier ticked one.
    void ShowContacts(
        const std::vector<int> &contactNos, const std::vector<QString> &names, std::vector<ContactValues> values);
    void Clear();

    // The ticked contacts, in column order.
    QList<int> IncludedContacts() const;
    // The value chosen in each differing one-value field, by contact number.
    Workspace::MergeChoices Choices() const;

Q_SIGNALS:
    void IncludedChanged();

private:
    struct RowSpec {
        const char *caption;
        std::optional<MergePlan::Field> field; // a field of one value, chosen
        int type = -1; // else the stored type shown
    };
    static const std::vector<RowSpec> &Rows();

    void Rebuild();
    void AddRow(const RowSpec &spec);
    QString CellText(const RowSpec &spec, size_t contact) const;
    std::vector<ContactValues> IncludedValues() const;
    void ItemChanged(QTableWidgetItem *item);

    std::vector<int> m_contactNos;
    std::vector<ContactValues> m_values;
    std::vector<bool> m_included;
    Workspace::MergeChoices m_choices;
    std::vector<std::optional<MergePlan::Field>> m_rowFields; // per shown row
    bool m_updating = false;
};
