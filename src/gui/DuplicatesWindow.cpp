/*
 * Shows a window that lists the duplicate groups found in the workspace and displays the selected
 * group in a DuplicateReview. m_groups holds the groups in list order, and every change to it is
 * followed by FillGroupList, which refills the list and reselects a row so the review, summary and
 * buttons stay in step. The merge and 'not duplicates' actions first check MayChange, call the
 * workspace, replace the affected group with whatever groups are found again among its remaining
 * contacts, and emit ContactsChanged with the contact to show. Workspace errors are caught and
 * shown in a message box.
 */
#include "gui/DuplicatesWindow.h"

#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/BusyCursor.h"
#include "gui/DuplicateReview.h"
#include "gui/MessageDialogs.h"
#include "gui/Mnemonics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The text for one, or the text for many with the count in it.
QString counted(qsizetype count, const QString &one, QString many)
{
    // For example a count of 3 with '%s groups merged.' gives '3 groups merged.'; only a count of
    // 1 uses the singular text, so 0 takes the plural.
    return count == 1 ? one : many.replace(QLatin1String("%s"), QString::number(count));
}

} // namespace

DuplicatesWindow::DuplicatesWindow(Workspace &workspace, QWidget *parent)
    : QWidget(parent, Qt::Window), m_workspace(workspace)
{
    setObjectName(QStringLiteral("FindDuplicatesForm"));
    setWindowTitle(Translate(QStringLiteral("Find Duplicates")));
    resize(820, 520);

    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    ListGroups = new QListWidget(this);
    ListGroups->setObjectName(QStringLiteral("ListGroups"));
    LabelReasons = new QLabel(this);
    LabelReasons->setObjectName(QStringLiteral("LabelReasons"));
    LabelReasons->setWordWrap(true);
    LabelReasons->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Review = new DuplicateReview(this);

    ButtonNotDuplicates = new QPushButton(Translate(QStringLiteral("Not Duplicates")), this);
    ButtonNotDuplicates->setObjectName(QStringLiteral("ButtonNotDuplicates"));
    ButtonMergeAll = new QPushButton(Translate(QStringLiteral("Merge All Without Conflicts")), this);
    ButtonMergeAll->setObjectName(QStringLiteral("ButtonMergeAll"));
    ButtonMerge = new QPushButton(Translate(QStringLiteral("Merge")), this);
    ButtonMerge->setObjectName(QStringLiteral("ButtonMerge"));
    ButtonClose = new QPushButton(Translate(QStringLiteral("Close")), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(LabelReasons);
    rightLayout->addWidget(Review, 1);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(ListGroups);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 560});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonNotDuplicates);
    buttons->addWidget(ButtonMergeAll);
    buttons->addStretch(1);
    buttons->addWidget(ButtonMerge);
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelSummary);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    Mnemonics::AddToButtons(this);

    AccessibleNames::Assign(this);
    // Escape closes the window, as it closes a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Selecting another group shows it in the review.
    connect(ListGroups, &QListWidget::currentRowChanged, this, &DuplicatesWindow::showSelectedGroup);
    // Ticking contacts in or out decides whether Merge and Not Duplicates are enabled.
    connect(Review, &DuplicateReview::IncludedChanged, this, &DuplicatesWindow::UpdateButtons);
    connect(ButtonMerge, &QPushButton::clicked, this, &DuplicatesWindow::mergeSelectedGroup);
    connect(ButtonMergeAll, &QPushButton::clicked, this, &DuplicatesWindow::mergeGroupsWithoutConflicts);
    connect(ButtonNotDuplicates, &QPushButton::clicked, this, &DuplicatesWindow::markSelectedNotDuplicates);
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
}

void DuplicatesWindow::FindDuplicates()
{
    try {
        // The busy cursor covers only the search and is gone before any error message appears.
        const BusyCursor busy;
        m_groups = m_workspace.FindDuplicateGroups();
    } catch (const std::exception &e) {
        // A failed search leaves an empty list rather than stale groups.
        m_groups.clear();
        ShowError(e);
    }
    FillGroupList(0);
}

QString DuplicatesWindow::GroupCaption(const DuplicateGroup &group) const
{
    // For example names A, B, C, D in a group of four give 'A, B, C, ... (4)', followed by the
    // ReasonsText on the next line.
    constexpr size_t kNames = 3;
    QStringList names;
    for (size_t i = 0; i < group.names.size() && i < kNames; ++i)
        names.append(group.names[i].trimmed().isEmpty() ? Translate(QStringLiteral("(Unnamed)")) : group.names[i]);
    if (group.names.size() > kNames)
        names.append(QStringLiteral("..."));
    return names.join(QStringLiteral(", ")) + QStringLiteral(" (") + QString::number(group.contactNos.size())
        + QStringLiteral(")\n") + DuplicateGroups::ReasonsText(group, 2);
}

void DuplicatesWindow::FillGroupList(int select)
{
    {
        // Signals are blocked while the list is refilled so currentRowChanged does not redisplay
        // groups halfway through; showSelectedGroup is called once at the end instead.
        const QSignalBlocker blocker(ListGroups);
        ListGroups->clear();
        for (const DuplicateGroup &group : m_groups)
            ListGroups->addItem(GroupCaption(group));
    }
    LabelSummary->setText(m_groups.empty()
            ? Translate(QStringLiteral("No duplicate items found!"))
            : counted(qsizetype(m_groups.size()),
                Translate(QStringLiteral("1 group of contacts that may be one person")),
                Translate(QStringLiteral("%s groups of contacts that may be one person"))));
    if (!m_groups.empty())
        ListGroups->setCurrentRow(std::clamp(select, 0, int(m_groups.size()) - 1));
    // Called even when no group is left, so the review and the buttons are cleared.
    showSelectedGroup();
}

void DuplicatesWindow::showSelectedGroup()
{
    const int row = ListGroups->currentRow();
    // A row of -1 means nothing is selected, as with an empty list.
    if (row < 0 || size_t(row) >= m_groups.size()) {
        Review->Clear();
        LabelReasons->clear();
        UpdateButtons();
        return;
    }
    const DuplicateGroup &group = m_groups[size_t(row)];
    LabelReasons->setText(DuplicateGroups::ReasonsText(group, size_t(-1)));
    try {
        const QList<int> numbers(group.contactNos.begin(), group.contactNos.end());
        QStringList reasons;
        for (size_t i = 0; i < group.contactNos.size(); ++i)
            reasons.append(DuplicateGroups::ContactReason(group, i));
        // Contact numbers, names, values and reasons are passed in the same order, one per column.
        Review->ShowContacts(group.contactNos, group.names, m_workspace.ReadContacts(numbers), reasons);
    } catch (const std::exception &e) {
        Review->Clear();
        ShowError(e);
    }
    UpdateButtons();
}

void DuplicatesWindow::UpdateButtons()
{
    // Merging or separating needs at least two ticked contacts; Merge All depends only on there
    // being groups.
    const bool pair = Review->IncludedContacts().size() >= 2;
    ButtonMerge->setEnabled(pair);
    ButtonNotDuplicates->setEnabled(pair);
    ButtonMergeAll->setEnabled(!m_groups.empty());
}

bool DuplicatesWindow::MayChange()
{
    // Without a hook installed, every change is allowed.
    return !m_beforeChange || m_beforeChange();
}

void DuplicatesWindow::ShowError(const std::exception &e)
{
    MessageDialogs::ShowMessage(
        this, QString::fromUtf8(e.what()), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
}

void DuplicatesWindow::ReplaceGroup(int index, const QList<int> &contactNos)
{
    std::vector<DuplicateGroup> found;
    // Fewer than two contacts cannot form a group, so the group is simply removed.
    if (contactNos.size() >= 2)
        found = m_workspace.DuplicateGroupsAmong(contactNos);
    m_groups.erase(m_groups.begin() + index);
    // The group at index is replaced in place by zero or more newly found groups, and the other
    // groups keep their order.
    m_groups.insert(m_groups.begin() + index, found.begin(), found.end());
}

void DuplicatesWindow::mergeSelectedGroup()
{
    const int index = ListGroups->currentRow();
    const QList<int> merged = Review->IncludedContacts();
    if (index < 0 || merged.size() < 2 || !MayChange())
        return;
    try {
        const int survivor = m_workspace.MergeContacts(merged, Review->Choices());
        // The contacts left out of the merge may still match the survivor.
        QList<int> remaining;
        // Keeps the survivor and the unticked contacts for a new search; for example, a group 3,
        // 5, 7 with 3 and 5 merged into 3 leaves 3 and 7.
        for (int no : m_groups[size_t(index)].contactNos) {
            if (no == survivor || !merged.contains(no))
                remaining.append(no);
        }
        ReplaceGroup(index, remaining);
        FillGroupList(index);
        Q_EMIT ContactsChanged(survivor);
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

void DuplicatesWindow::mergeGroupsWithoutConflicts()
{
    if (m_groups.empty() || !MayChange())
        return;
    int merged = 0;
    int survivor = 0;
    try {
        const BusyCursor busy;
        // i advances only when a group is skipped; erasing a merged group moves the next one into
        // position i.
        for (size_t i = 0; i < m_groups.size();) {
            const DuplicateGroup &group = m_groups[i];
            if (!m_workspace.MergesWithoutConflict(group)) {
                ++i;
                continue;
            }
            // The whole group is merged with no choices, since MergesWithoutConflict accepted it.
            survivor = m_workspace.MergeContacts(QList<int>(group.contactNos.begin(), group.contactNos.end()));
            m_groups.erase(m_groups.begin() + qsizetype(i));
            ++merged;
        }
    } catch (const std::exception &e) {
        // An error stops the loop, but the groups already merged stay merged and are still counted
        // below.
        ShowError(e);
    }
    FillGroupList(0);
    // The merged count goes before the summary that FillGroupList just wrote, for example '2
    // groups merged. 1 group of contacts that may be one person'.
    LabelSummary->setText(
        counted(merged, Translate(QStringLiteral("1 group merged.")), Translate(QStringLiteral("%s groups merged.")))
        + QLatin1Char(' ') + LabelSummary->text());
    if (merged > 0)
        Q_EMIT ContactsChanged(survivor);
}

void DuplicatesWindow::markSelectedNotDuplicates()
{
    const int index = ListGroups->currentRow();
    const QList<int> marked = Review->IncludedContacts();
    if (index < 0 || marked.size() < 2 || !MayChange())
        return;
    try {
        m_workspace.MarkNotDuplicates(marked);
        const std::vector<int> &all = m_groups[size_t(index)].contactNos;
        // The whole group, unticked contacts included, is searched again after the marking, so any
        // contacts that still match stay listed.
        ReplaceGroup(index, QList<int>(all.begin(), all.end()));
        FillGroupList(index);
        // No contact was merged away, so the book's active contact is the one to show.
        Q_EMIT ContactsChanged(m_workspace.book().activeContactNo());
    } catch (const std::exception &e) {
        ShowError(e);
    }
}
