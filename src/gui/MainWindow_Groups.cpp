// Groups: the filter beside the letter buttons, the panel's row of groups
// and the commands that put contacts in groups and make, rename and delete
// groups, each one Undo step.
#include "core/editor/GroupEditor.h"
#include "core/i18n/Translator.h"
#include "core/store/DatabaseError.h"
#include "core/vcard/CategoryLines.h"
#include "core/vcard/Groups.h"
#include "gui/BusyCursor.h"
#include "gui/GroupFilterBox.h"
#include "gui/GroupNameDialog.h"
#include "gui/KeptLinesBox.h"
#include "gui/MainWindow.h"
#include "gui/MessageDialogs.h"
#include "ui_MainWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

// Builds the group filter above the list, five group commands at the foot of the Edit menu, and a
// read-only row in the details panel that shows the contact's groups beside add and remove
// buttons. The commands read the book's group names, ask for a group when the filter holds none,
// and pass a change to RunGroupChange. RunGroupChange settles typed edits, runs the change through
// a GroupEditor tied to the undo history, marks the book unsaved and reloads the list.
// SetupGroupPanel places buttons for actions made in SetupGroupActions, so SetupGroupFilter must
// run before it.
void MainWindow::SetupGroupFilter()
{
    m_groupFilter = new GroupFilterBox(this);
    // Above the list, between the two columns of letter buttons.
    ui->LayoutListCenter->insertWidget(0, m_groupFilter);
    connect(m_groupFilter, &GroupFilterBox::groupChosen, this, &MainWindow::onGroupFilterChanged);
    SetupGroupActions();
}

void MainWindow::SetupGroupActions()
{
    // Each action is owned by the window and connected to its slot here; its text is translated
    // once, when the action is made.
    const auto action = [this](const char *name, const char *text, void (MainWindow::*slot)()) {
        auto *a = new QAction(Translate(QString::fromLatin1(text)), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_addToGroup = action("addToGroupAction", "Add to Group...", &MainWindow::onAddToGroupActionTriggered);
    m_removeFromGroup
        = action("removeFromGroupAction", "Remove from Group", &MainWindow::onRemoveFromGroupActionTriggered);
    m_newGroup = action("newGroupAction", "New Group...", &MainWindow::onNewGroupActionTriggered);
    m_renameGroup = action("renameGroupAction", "Rename Group...", &MainWindow::onRenameGroupActionTriggered);
    m_deleteGroup = action("deleteGroupAction", "Delete Group...", &MainWindow::onDeleteGroupActionTriggered);
    ui->editMenu->addSeparator();
    // Appended after a separator at the end of the Edit menu; the list's context menu reuses the
    // add and remove actions.
    ui->editMenu->addActions({m_addToGroup, m_removeFromGroup, m_newGroup, m_renameGroup, m_deleteGroup});
}

void MainWindow::SetupGroupPanel()
{
    auto *row = new QWidget(ui->fieldsScrollContents);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(Translate(QStringLiteral("Groups")), row);
    m_groupsEdit = new QLineEdit(row);
    m_groupsEdit->setObjectName(QStringLiteral("EditGroups"));
    // Read-only: ShowContactGroups fills it from the kept lines, and groups change only through
    // the commands.
    m_groupsEdit->setReadOnly(true);
    label->setBuddy(m_groupsEdit);
    layout->addWidget(label);
    // The edit takes the spare width, and the buttons keep their own size.
    layout->addWidget(m_groupsEdit, 1);
    // Each button shows and triggers the shared action, so disabling the action disables the
    // button too.
    for (QAction *a : {m_addToGroup, m_removeFromGroup}) {
        auto *button = new QToolButton(row);
        button->setDefaultAction(a);
        layout->addWidget(button);
    }
    // Above the kept lines, which list the CATEGORIES line among others.
    ui->LayoutScroll->insertWidget(std::max(0, ui->LayoutScroll->indexOf(m_keptBox)), row);
}

void MainWindow::ShowContactGroups(const QString &keptLines)
{
    // Does nothing before SetupGroupPanel has made the edit. Names found as Family and Work show
    // as Family, Work.
    if (m_groupsEdit)
        m_groupsEdit->setText(CategoryLines::Names(keptLines).join(QStringLiteral(", ")));
}

void MainWindow::RefreshGroupFilter()
{
    // Unlike GroupNames, this leaves the connection open.
    try {
        // Read again only when the book changed since.
        m_groupFilter->SetGroups(m_workspace.book().groups(m_workspace.database()));
    } catch (const DatabaseError &) {
        // The list load has met the same error; the filter keeps its entries.
    }
}

void MainWindow::onGroupFilterChanged(const QString &name)
{
    ContactBook &book = m_workspace.book();
    // Choosing the group already in force returns without a reload.
    if (book.list().GroupFilter == name)
        return;
    book.setGroupFilter(name);
    // The letter chosen stays in force: the load applies it again instead
    // of taking it back.
    book.forgetAppliedLetter();
    LoadContacts(m_workspace.book().activeBookNo(), 0);
}

QStringList MainWindow::GroupNames()
{
    // Names keep the order Groups lists them in. A read error returns what was gathered so far,
    // and the connection is closed in both cases.
    QStringList names;
    try {
        Groups groups;
        groups.Read(m_workspace.database(), m_workspace.book().activeBookNo());
        for (const Groups::Group &g : groups.list())
            names << g.name;
    } catch (const DatabaseError &) {
    }
    m_workspace.closeConnection();
    return names;
}

QList<int> MainWindow::SelectedContactNos() const
{
    QList<int> contactNos;
    // Maps each selected row, in SelectedRows order, through the loaded list to its contact
    // number.
    for (const int row : SelectedRows())
        contactNos << m_workspace.book().list().ContactNoAt(size_t(row));
    return contactNos;
}

std::optional<QString> MainWindow::GroupToActOn(const QString &caption, const QStringList &names)
{
    // A group chosen in the filter is used without asking, whatever names holds. Otherwise no
    // names means nothing to act on, and the dialog preselects the first name.
    const QString shown = m_groupFilter->chosenGroup();
    if (!shown.isEmpty())
        return shown;
    if (names.isEmpty())
        return std::nullopt;
    return GroupNameDialog::Ask(this, caption, Translate(QStringLiteral("Group:")), names, names.first());
}

bool MainWindow::RunGroupChange(const std::function<void(GroupEditor &)> &change)
{
    // Refused while an import or server job uses the store; the false return makes callers skip
    // their follow-up.
    if (ImportRunning())
        return false;
    // A change of groups rewrites the contacts' kept lines: typed edits are
    // settled first so that neither overwrites the other.
    if (ResolveContactEdits() == EditsOutcome::Cancelled)
        return false;
    try {
        BusyCursor busy;
        GroupEditor editor(m_workspace.database(), m_workspace.history(), m_workspace.book().activeBookNo());
        // The handlers' lambdas capture by reference, which holds because change runs before this
        // returns.
        change(editor);
    } catch (const DatabaseError &e) {
        m_workspace.closeConnection();
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    m_workspace.closeConnection();
    // Marks the book unsaved and refreshes the Undo and Redo captions for the new step. It then
    // reloads the list and keeps the active contact.
    m_workspace.book().setUnsavedChanges(true);
    UpdateUndoActions();
    LoadContacts(m_workspace.book().activeBookNo(), m_workspace.book().activeContactNo());
    return true;
}

void MainWindow::onAddToGroupActionTriggered()
{
    const QList<int> contactNos = SelectedContactNos();
    if (contactNos.isEmpty())
        return;
    // Adding always asks, even when a filter group is set, and offers every group of the book.
    const std::optional<QString> name = GroupNameDialog::Ask(
        this, Translate(QStringLiteral("Add to Group...")), Translate(QStringLiteral("Group:")), GroupNames());
    if (name)
        RunGroupChange([&](GroupEditor &editor) { editor.AddToGroup(contactNos, *name); });
}

void MainWindow::onRemoveFromGroupActionTriggered()
{
    const QList<int> contactNos = SelectedContactNos();
    if (contactNos.isEmpty())
        return;
    // Without a group in the filter, the choice is among the groups of the
    // chosen contacts.
    QStringList names;
    try {
        Groups groups;
        groups.Read(m_workspace.database(), m_workspace.book().activeBookNo());
        // Each contact's groups pass through CategoryLines::Added into one list; a read error
        // leaves whatever was gathered.
        for (const int contactNo : contactNos) {
            for (const QString &name : groups.Of(contactNo))
                names = CategoryLines::Added(names, name);
        }
    } catch (const DatabaseError &) {
    }
    m_workspace.closeConnection();
    const std::optional<QString> name = GroupToActOn(Translate(QStringLiteral("Remove from Group")), names);
    if (name)
        RunGroupChange([&](GroupEditor &editor) { editor.RemoveFromGroup(contactNos, *name); });
}

void MainWindow::onNewGroupActionTriggered()
{
    const std::optional<QString> name = GroupNameDialog::Ask(
        this, Translate(QStringLiteral("New Group...")), Translate(QStringLiteral("Group name:")), {});
    if (!name)
        return;
    // The existing-name check uses CategoryLines::Contains, so it follows that function's matching
    // instead of a plain list lookup.
    if (CategoryLines::Contains(GroupNames(), *name)) {
        MessageDialogs::ShowMessage(this, Translate(QStringLiteral("A group of that name exists already.")),
            Translate(QStringLiteral("Warning")), MessageDialogs::Kind::Warning);
        return;
    }
    RunGroupChange([&](GroupEditor &editor) { editor.CreateGroup(*name); });
}

void MainWindow::onRenameGroupActionTriggered()
{
    const std::optional<QString> group = GroupToActOn(Translate(QStringLiteral("Rename Group...")), GroupNames());
    if (!group)
        return;
    const std::optional<QString> name = GroupNameDialog::Ask(
        this, Translate(QStringLiteral("Rename Group...")), Translate(QStringLiteral("Group name:")), {}, *group);
    if (!name)
        return;
    // Read before the change. With a filter group set, GroupToActOn returned it, so the renamed
    // group is the filtered one. The filter moves only if the change succeeded.
    const bool filtered = !m_groupFilter->chosenGroup().isEmpty();
    // The filter follows its group to the new name before the queued load.
    if (RunGroupChange([&](GroupEditor &editor) { editor.RenameGroup(*group, *name); }) && filtered) {
        m_groupFilter->ChooseOnRefresh(*name);
        m_workspace.book().setGroupFilter(*name);
    }
}

void MainWindow::onDeleteGroupActionTriggered()
{
    const std::optional<QString> group = GroupToActOn(Translate(QStringLiteral("Delete Group...")), GroupNames());
    if (!group)
        return;
    // Translated with the placeholder still in it; then the group's name fills it.
    const QString question = Translate(QStringLiteral("Delete the group %s? Its contacts are kept."))
                                 .replace(QStringLiteral("%s"), *group);
    // Declining leaves the group and its contacts untouched.
    if (!MessageDialogs::ConfirmYesNo(this, question))
        return;
    RunGroupChange([&](GroupEditor &editor) { editor.DeleteGroup(*group); });
}
