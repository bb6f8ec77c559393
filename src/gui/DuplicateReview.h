#pragma once

#include "core/Workspace.h"
#include "core/editor/KeptLineLabels.h"

#include <QTableWidget>

#include <optional>
#include <vector>

// The contacts of one duplicate group side by side: a column per contact,
// a row for why each is there, a row per field that one of them fills and
// per kind of kept line, shown as the details panel names it. The first row ticks the contacts
// that take part in the merge; rows whose values differ among them are
// marked, and in the rows of one-value fields that differ the user ticks
// the value the merged contact keeps (the first contact's by default).
class DuplicateReview : public QTableWidget {
    Q_OBJECT
public:
    explicit DuplicateReview(QWidget *parent = nullptr);

    // Shows the contacts, ticked as IncludeRule says, with the reason each
    // one is in the group (none for the first).
    void ShowContacts(const std::vector<int> &contactNos, const std::vector<QString> &names,
        std::vector<ContactValues> values, const QStringList &reasons = {});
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
    // A row of values; a field's row offers the choice of its value.
    void AddRow(const QString &caption, std::optional<MergePlan::Field> field, const QStringList &texts);
    void AddTextRow(const QString &caption, const QStringList &texts, bool differs);
    QString CellText(const RowSpec &spec, size_t contact) const;
    std::vector<ContactValues> IncludedValues() const;
    void applyTick(QTableWidgetItem *item);

    std::vector<int> m_contactNos;
    std::vector<ContactValues> m_values;
    QStringList m_reasons;
    std::vector<std::vector<KeptLineLabels::Readable>> m_kept; // readable kept lines per contact
    std::vector<bool> m_included;
    Workspace::MergeChoices m_choices;
    std::vector<std::optional<MergePlan::Field>> m_rowFields; // per shown row
    bool m_updating = false;
};
