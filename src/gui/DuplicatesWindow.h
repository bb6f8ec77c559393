#pragma once

#include "core/Workspace.h"

#include <QWidget>

#include <functional>
#include <vector>

class DuplicateReview;
class QLabel;
class QListWidget;
class QPushButton;

// "Find Duplicates": the groups of contacts of the whole book that look
// like one person, each with its reasons; the selected group's contacts
// side by side for review; merging a group, every group without
// conflicts, or marking contacts as different people. It is not modal: the
// list stays usable beside it. After a change only the changed group is
// looked at again, never the whole book.
class DuplicatesWindow : public QWidget {
    Q_OBJECT
public:
    explicit DuplicatesWindow(Workspace &workspace, QWidget *parent = nullptr);

    // Searches the whole book and shows the groups found.
    void FindDuplicates();

    // Asked before contacts change; false stops the change (the main
    // window's unsaved edits were not resolved).
    void SetBeforeChange(std::function<bool()> beforeChange) { m_beforeChange = std::move(beforeChange); }

Q_SIGNALS:
    // Contacts were merged or marked; the list should show `contactNo`.
    void ContactsChanged(int contactNo);

private Q_SLOTS:
    void showSelectedGroup();
    void mergeSelectedGroup();
    void mergeGroupsWithoutConflicts();
    void markSelectedNotDuplicates();

private:
    void FillGroupList(int select);
    QString GroupCaption(const DuplicateGroup &group) const;
    // Looks at the contacts of group `index` again and puts the groups
    // they still form in its place.
    void ReplaceGroup(int index, const QList<int> &contactNos);
    void UpdateButtons();
    bool MayChange();
    void ShowError(const std::exception &e);

    Workspace &m_workspace;
    std::vector<DuplicateGroup> m_groups;
    std::function<bool()> m_beforeChange;
    QLabel *LabelSummary;
    QListWidget *ListGroups;
    QLabel *LabelReasons;
    DuplicateReview *Review;
    QPushButton *ButtonNotDuplicates;
    QPushButton *ButtonMergeAll;
    QPushButton *ButtonMerge;
    QPushButton *ButtonClose;
};
