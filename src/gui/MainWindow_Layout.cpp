// The window's furniture: controls set up beyond the .ui file, the one
// place where handlers are connected, caption translation and the notes
// box split.
#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/FieldColumns.h"
#include "gui/KeptLinesBox.h"
#include "gui/LetterBar.h"
#include "gui/MainWindow.h"
#include "gui/Mnemonics.h"
#include "gui/QtTranslations.h"
#include "gui/WindowPlacement.h"
#include "ui_MainWindow.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

// Keeps the text an object had in the .ui file: it is the translation key,
// also when captions are translated a second time.
QString captionKey(QObject *object, const QString &current)
{
    const QVariant stored = object->property("captionKey");
    if (stored.isValid())
        return stored.toString();
    object->setProperty("captionKey", current);
    return current;
}

const QString kWindowGeometryKey = QStringLiteral("WindowGeometry");
const QString kListSplitKey = QStringLiteral("ListSplit");
// The panel's rows from the home phone on form the right-hand column of a
// wide panel: nine rows on each side.
constexpr int kFirstRightFieldRow = 9;
// Fits a 1366x768 screen with room for the window frame and a task bar.
constexpr QSize kFirstStartSize(1280, 760);
constexpr int kFirstStartListWidth = 340;
constexpr int kFrameAllowance = 40;

int roundHalfEven(double value)
{
    return int(std::nearbyint(value)); // the default rounding mode sends halves to the even neighbour
}

} // namespace

void MainWindow::SetupWindow()
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/cardwright.svg")));
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    ui->mainStatusBar->addWidget(StatusPanel, 1);

    auto *sortGroup = new QActionGroup(this);
    sortGroup->addAction(ui->sortByFirstNameAction);
    sortGroup->addAction(ui->sortByLastNameAction);
    auto *versionGroup = new QActionGroup(this);
    versionGroup->addAction(ui->vcard21Action);
    versionGroup->addAction(ui->vcard30Action);
    versionGroup->addAction(ui->vcard40Action);

    ui->loadVCardsAction->setShortcut(QKeySequence::Open);
    ui->newContactAction->setShortcut(QKeySequence::New);
    ui->exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ui->onlineHelpAction->setShortcut(QKeySequence(Qt::Key_F1));
    ui->selectAllAction->setShortcut(QKeySequence::SelectAll);
    // The list's context menu shares the action but shows no key.
    ui->selectAllAction->setShortcutVisibleInContextMenu(false);
    // A text box with typing of its own to take back keeps these keys
    // (TextBoxHistoryKey); everywhere else they undo and redo the book.
    ui->undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ui->redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The Delete key deletes contacts only in the list (onContactListKeyPressed);
    // elsewhere it edits text.
    ui->contactList->installEventFilter(this);
    auto *saveShortcut = new QShortcut(QKeySequence::Save, this);
    connect(saveShortcut, &QShortcut::activated, ui->saveButton, &QPushButton::animateClick);
    // F10 opens the first menu; the arrow keys go on from there.
    auto *menuShortcut = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuShortcut, &QShortcut::activated, this,
        [this] { ui->mainMenuBar->setActiveAction(ui->fileMenu->menuAction()); });
    auto *findShortcut = new QShortcut(QKeySequence::Find, this);
    connect(findShortcut, &QShortcut::activated, this, [this] {
        ui->searchEdit->setFocus(Qt::ShortcutFocusReason);
        ui->searchEdit->selectAll();
    });

    // The search strip lines up with the list between the letter columns.
    const int letterColumn = ui->letterButton1->maximumWidth() + ui->LayoutList->spacing();
    ui->LayoutTop->setContentsMargins(letterColumn, 0, letterColumn, 0);
    // A wider window widens the panel, which then puts its fields in two
    // columns; the list keeps the width it was given (the splitter's
    // stretch shares out by the panes' current widths, so any stretch of
    // the list would take a third or more of every added pixel).
    ui->listSplitter->setStretchFactor(0, 0);
    ui->listSplitter->setStretchFactor(1, 1);
    ui->listSplitter->setSizes({283, 435});
    ui->detailsSplitter->installEventFilter(this);
    // From the home phone on, the fields go beside the others when the
    // panel is wide enough.
    new FieldColumns(ui->LayoutFields, kFirstRightFieldRow, ui->fieldsScroll);
}

void MainWindow::ApplyWindowPlacement()
{
    const IniFile &ini = m_workspace.settings().ini();
    const QByteArray geometry
        = QByteArray::fromBase64(ini.readString(Settings::kSection, kWindowGeometryKey).toLatin1());
    const QByteArray split = QByteArray::fromBase64(ini.readString(Settings::kSection, kListSplitKey).toLatin1());
    if (!split.isEmpty())
        ui->listSplitter->restoreState(split);
    if (!geometry.isEmpty() && restoreGeometry(geometry))
        return;
    // The first start: large enough that the panel's fields need no scroll
    // bar on a 1366x768 screen, centred on the screen.
    const QScreen *shown = screen();
    if (!shown)
        return;
    const QRect available = shown->availableGeometry();
    const QSize size(std::min(kFirstStartSize.width(), available.width() - kFrameAllowance),
        std::min(kFirstStartSize.height(), available.height() - kFrameAllowance));
    resize(size);
    ui->listSplitter->setSizes({kFirstStartListWidth, size.width() - kFirstStartListWidth});
    move(WindowPlacement::CentredWithin(size, available, available).topLeft());
}

void MainWindow::RememberWindowPlacement()
{
    // Two writes of the file, once per run; a failed one only loses the
    // placement for the next start.
    Settings &settings = m_workspace.settings();
    settings.WriteValue(Settings::kSection, kWindowGeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    settings.WriteValue(
        Settings::kSection, kListSplitKey, QString::fromLatin1(ui->listSplitter->saveState().toBase64()));
}

void MainWindow::SetupKeyboard()
{
    letterBar = new LetterBar(m_letterButtons, this);
    // The panel's scroll area is no stop of its own: Tab goes straight to
    // its first field, and the area scrolls to whichever field has the focus.
    ui->fieldsScroll->setFocusPolicy(Qt::NoFocus);
    // Tab goes as the eye reads: the search, the list, the letters (one
    // stop), the panel's fields row by row with their buttons, the kept
    // lines, the notes, then the buttons that act on the contact.
    QList<QWidget *> chain = {ui->loadButton, ui->bookCombo, ui->searchEdit, ui->contactList};
    // Only the letter button last used takes Tab focus; the chain passes
    // the others by.
    for (QPushButton *button : m_letterButtons)
        chain << button;
    chain << ui->firstNameEdit << ui->middleNameEdit << ui->lastNameEdit << ui->prefixEdit << ui->suffixEdit
          << ui->birthdayEdit << ui->homeAddressEdit << ui->editHomeAddressButton << ui->workAddressEdit
          << ui->editWorkAddressButton << ui->organizationEdit << ui->cellPhoneEdit << ui->homePhoneEdit
          << ui->workPhoneEdit << ui->websiteEdit << ui->openWebsiteButton << ui->email1Edit << ui->sendEmail1Button
          << ui->email2Edit << ui->sendEmail2Button << ui->email3Edit << ui->sendEmail3Button << ui->titleEdit
          << ui->roleEdit << ui->geolocationEdit;
    for (QWidget *child : m_keptBox->findChildren<QWidget *>()) {
        if (child->focusPolicy() & Qt::TabFocus)
            chain << child;
    }
    chain << ui->notesEdit << ui->newButton << ui->saveButton << ui->deleteButton;
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void MainWindow::ConnectHandlers()
{
    connect(ui->clearAction, &QAction::triggered, this, &MainWindow::onClearActionTriggered);
    // File > New and the panel's New button: one handler.
    connect(ui->newContactAction, &QAction::triggered, this, &MainWindow::StartNewContact);
    connect(ui->exitAction, &QAction::triggered, this, &MainWindow::onExitActionTriggered);
    connect(ui->resetToDefaultsAction, &QAction::triggered, this, &MainWindow::onResetToDefaultsActionTriggered);

    connect(ui->sortByFirstNameAction, &QAction::triggered, this, &MainWindow::onSortByFirstNameActionTriggered);
    connect(ui->sortByLastNameAction, &QAction::triggered, this, &MainWindow::onSortByLastNameActionTriggered);
    connect(ui->searchEdit, &QLineEdit::textChanged, this, &MainWindow::onSearchEditChanged);
    connect(ui->searchEdit, &QLineEdit::returnPressed, this, &MainWindow::runSearch);
    for (QPushButton *button : std::as_const(m_letterButtons))
        connect(button, &QPushButton::clicked, this, [this, button] { onLetterButtonClicked(button); });
    connect(ui->bookCombo, &QComboBox::activated, this, &MainWindow::onBookComboChanged);
    connect(ui->contactList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { onContactListSelectionChanged(); });
    connect(ui->contactList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        // The Edit menu's commands, one action each for both menus.
        menu.addAction(ui->deleteAction);
        menu.addAction(ui->deleteDuplicatesAction);
        menu.addAction(ui->findDuplicatesAction);
        menu.addSeparator();
        menu.addActions({m_addToGroup, m_removeFromGroup});
        menu.addSeparator();
        menu.addAction(ui->selectAllAction);
        Mnemonics::AddToMenu(&menu);
        menu.exec(ui->contactList->viewport()->mapToGlobal(pos));
    });

    connect(ui->undoAction, &QAction::triggered, this, &MainWindow::onUndoActionTriggered);
    connect(ui->redoAction, &QAction::triggered, this, &MainWindow::onRedoActionTriggered);
    connect(ui->deleteAction, &QAction::triggered, this, &MainWindow::onDeleteActionTriggered);
    connect(ui->deleteDuplicatesAction, &QAction::triggered, this, &MainWindow::onDeleteDuplicatesActionTriggered);
    connect(ui->findDuplicatesAction, &QAction::triggered, this, &MainWindow::onFindDuplicatesActionTriggered);
    connect(ui->selectAllAction, &QAction::triggered, this, &MainWindow::onSelectAllActionTriggered);

    connect(ui->newButton, &QPushButton::clicked, this, &MainWindow::StartNewContact);
    connect(ui->detailsSplitter, &QSplitter::splitterMoved, this, [this] { onDetailsSplitterResized(); });
    ConnectOnlineHandlers();
}

void MainWindow::TranslateCaptions()
{
    const QList<QAction *> untranslated = {ui->vcard21Action, ui->vcard30Action, ui->vcard40Action};
    for (QAction *action : findChildren<QAction *>()) {
        if (action->isSeparator() || action->menu() || untranslated.contains(action) || action->objectName().isEmpty())
            continue;
        action->setText(Translate(captionKey(action, action->text())));
    }
    for (QMenu *menu : ui->mainMenuBar->findChildren<QMenu *>()) {
        menu->setTitle(Translate(captionKey(menu, menu->title())));
    }
    for (QLabel *label : ui->fieldsPanel->findChildren<QLabel *>()) {
        if (label == ui->LabelAge || label == ui->LabelPhoto || label == ui->photoImage)
            continue;
        label->setText(Translate(captionKey(label, label->text())));
    }
    ui->LabelNotes->setText(Translate(captionKey(ui->LabelNotes, ui->LabelNotes->text())));
    for (QPushButton *button : {ui->loadButton, ui->newButton, ui->saveButton, ui->deleteButton})
        button->setText(Translate(captionKey(button, button->text())));
    ui->detailsGroup->setTitle(QLatin1Char(' ') + Translate(QStringLiteral("Contact Details")) + QLatin1Char(' '));
    for (QWidget *button : {ui->editHomeAddressButton, ui->editWorkAddressButton})
        button->setToolTip(Translate(QStringLiteral("Edit Address")));
    for (QWidget *button : {ui->sendEmail1Button, ui->sendEmail2Button, ui->sendEmail3Button})
        button->setToolTip(Translate(QStringLiteral("Send Email")));
    ui->openWebsiteButton->setToolTip(Translate(QStringLiteral("Go to URL")));
    ui->searchEdit->setPlaceholderText(Translate(QStringLiteral("Search")));
    m_keptBox->retranslate();
    UpdateUndoActions(); // the captions name the steps
    // Alt and a letter open a top menu, and then an item of it.
    Mnemonics::AddToMenuBar(ui->mainMenuBar);
    // What a screen reader calls the controls that no label names.
    ui->contactList->setAccessibleName(Translate(QStringLiteral("Contacts")));
    ui->bookCombo->setAccessibleName(Translate(QStringLiteral("Address Book")));
    AccessibleNames::Assign(this);
    QtTranslations::Install(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->detailsSplitter && event->type() == QEvent::Resize)
        ApplyNoteBoxShare();
    if (TextBoxHistoryKey(watched, event) || onSearchEditKeyPressed(watched, event))
        return true;
    if (watched == ui->contactList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        onDeleteActionTriggered();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

int MainWindow::SplitTotal() const
{
    // The two panes share the splitter's height less its handle.
    return ui->detailsSplitter->height() - ui->detailsSplitter->handleWidth();
}

void MainWindow::ApplyNoteBoxShare()
{
    const int total = SplitTotal();
    if (total <= 0)
        return;
    const int p = m_workspace.settings().NoteBoxPercent();
    const int fields = roundHalfEven(total / (100.0 / (100 - p)));
    ui->detailsSplitter->setSizes({fields, total - fields});
    onDetailsSplitterResized();
}

void MainWindow::onDetailsSplitterResized()
{
    // Measured against the same total the split divides, so that storing
    // and applying the share give the same split again.
    const int total = SplitTotal();
    if (total <= 0)
        return;
    const int percent = roundHalfEven(double(ui->detailsSplitter->sizes().value(1)) / total * 100);
    // Unchanged shares are not written again: resizing sends a stream of
    // these, and the settings file is rewritten whole at every change.
    Settings &settings = m_workspace.settings();
    if (settings.NoteBoxPercentRaw() != percent)
        settings.SetNoteBoxPercent(percent); // a failed write only loses the share
}
