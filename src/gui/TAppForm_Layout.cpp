// The window's furniture: controls set up beyond the .ui file, the one
// place where handlers are connected, caption translation and the notes
// box split.
#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/FieldColumns.h"
#include "gui/KeptLinesBox.h"
#include "gui/LetterBar.h"
#include "gui/Mnemonics.h"
#include "gui/QtTranslations.h"
#include "gui/TAppForm.h"
#include "gui/WindowPlacement.h"
#include "ui_TAppForm.h"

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

void TAppForm::SetupWindow()
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/cardwright.svg")));
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    ui->StatusBar1->addWidget(StatusPanel, 1);

    auto *sortGroup = new QActionGroup(this);
    sortGroup->addAction(ui->FullName1);
    sortGroup->addAction(ui->LastName1);
    auto *versionGroup = new QActionGroup(this);
    versionGroup->addAction(ui->vCard21);
    versionGroup->addAction(ui->vCard30);
    versionGroup->addAction(ui->vCard40);

    ui->LoadvCards1->setShortcut(QKeySequence::Open);
    ui->New1->setShortcut(QKeySequence::New);
    ui->Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ui->Help2->setShortcut(QKeySequence(Qt::Key_F1));
    ui->SelectAll2->setShortcut(QKeySequence::SelectAll);
    // A text box with typing of its own to take back keeps these keys
    // (TextBoxHistoryKey); everywhere else they undo and redo the book.
    ui->Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ui->Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The Delete key deletes contacts only in the list (ListView1KeyDown);
    // elsewhere it edits text.
    ui->ListView1->installEventFilter(this);
    auto *saveShortcut = new QShortcut(QKeySequence::Save, this);
    connect(saveShortcut, &QShortcut::activated, ui->ButtonSave, &QPushButton::animateClick);
    // F10 opens the first menu; the arrow keys go on from there.
    auto *menuShortcut = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(
        menuShortcut, &QShortcut::activated, this, [this] { ui->MainMenu1->setActiveAction(ui->File1->menuAction()); });
    auto *findShortcut = new QShortcut(QKeySequence::Find, this);
    connect(findShortcut, &QShortcut::activated, this, [this] {
        ui->SearchBox1->setFocus(Qt::ShortcutFocusReason);
        ui->SearchBox1->selectAll();
    });

    // The search strip lines up with the list between the letter columns.
    const int letterColumn = ui->Button1->maximumWidth() + ui->LayoutList->spacing();
    ui->LayoutTop->setContentsMargins(letterColumn, 0, letterColumn, 0);
    // A wider window widens the list too, not only the panel.
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 3);
    ui->Splitter1->setSizes({283, 435});
    ui->Splitter2->installEventFilter(this);
    // From the home phone on, the fields go beside the others when the
    // panel is wide enough.
    new FieldColumns(ui->LayoutFields, kFirstRightFieldRow, ui->ScrollBox1);
}

void TAppForm::ApplyWindowPlacement()
{
    const IniFile &ini = m_workspace.settings().ini();
    const QByteArray geometry
        = QByteArray::fromBase64(ini.readString(Settings::kSection, kWindowGeometryKey).toLatin1());
    const QByteArray split = QByteArray::fromBase64(ini.readString(Settings::kSection, kListSplitKey).toLatin1());
    if (!split.isEmpty())
        ui->Splitter1->restoreState(split);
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
    ui->Splitter1->setSizes({kFirstStartListWidth, size.width() - kFirstStartListWidth});
    move(WindowPlacement::CentredWithin(size, available, available).topLeft());
}

void TAppForm::RememberWindowPlacement()
{
    // Two writes of the file, once per run; a failed one only loses the
    // placement for the next start.
    Settings &settings = m_workspace.settings();
    settings.WriteValue(Settings::kSection, kWindowGeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    settings.WriteValue(Settings::kSection, kListSplitKey, QString::fromLatin1(ui->Splitter1->saveState().toBase64()));
}

void TAppForm::SetupKeyboard()
{
    letterBar = new LetterBar(m_letterButtons, this);
    // Tab goes as the eye reads: the search, the list, the letters (one
    // stop), the panel's fields row by row with their buttons, the kept
    // lines, the notes, then the buttons that act on the contact.
    QList<QWidget *> chain = {ui->ButtonLoad, ui->ComboBox1, ui->SearchBox1, ui->ListView1};
    // Only the letter button last used takes Tab focus; the chain passes
    // the others by.
    for (QPushButton *button : m_letterButtons)
        chain << button;
    chain << ui->Edit1 << ui->Edit2 << ui->Edit3 << ui->Edit19 << ui->Edit20 << ui->Edit15 << ui->Edit4
          << ui->ButtonEditAdr1 << ui->Edit17 << ui->ButtonEditAdr2 << ui->Edit5 << ui->Edit6 << ui->Edit7 << ui->Edit8
          << ui->Edit14 << ui->Button31 << ui->Edit9 << ui->Button28 << ui->Edit10 << ui->Button29 << ui->Edit11
          << ui->Button30 << ui->Edit12 << ui->Edit13 << ui->Edit18;
    for (QWidget *child : m_keptBox->findChildren<QWidget *>()) {
        if (child->focusPolicy() & Qt::TabFocus)
            chain << child;
    }
    chain << ui->MemoNotes << ui->ButtonNew << ui->ButtonSave << ui->ButtonDelete;
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TAppForm::ConnectHandlers()
{
    connect(ui->Clear1, &QAction::triggered, this, &TAppForm::Clear1Click);
    connect(ui->New1, &QAction::triggered, this, &TAppForm::New1Click);
    connect(ui->Exit1, &QAction::triggered, this, &TAppForm::Exit1Click);
    connect(ui->ResettoDefaults1, &QAction::triggered, this, &TAppForm::ResettoDefaults1Click);

    connect(ui->FullName1, &QAction::triggered, this, &TAppForm::FullName1Click);
    connect(ui->LastName1, &QAction::triggered, this, &TAppForm::LastName1Click);
    connect(ui->SearchBox1, &QLineEdit::textChanged, this, &TAppForm::SearchBox1Change);
    connect(ui->SearchBox1, &QLineEdit::returnPressed, this, &TAppForm::SearchBox1InvokeSearch);
    for (QPushButton *button : std::as_const(m_letterButtons))
        connect(button, &QPushButton::clicked, this, [this, button] { LetterButtonClick(button); });
    connect(ui->ComboBox1, &QComboBox::activated, this, &TAppForm::ComboBox1Change);
    connect(ui->ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { ListView1SelectItem(); });
    connect(ui->ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(ui->Delete1);
        menu.addAction(ui->DeleteDuplicates1);
        menu.addAction(ui->FindDuplicates1);
        menu.addSeparator();
        menu.addActions({m_addToGroup, m_removeFromGroup});
        menu.addSeparator();
        menu.addAction(ui->SelectAll1);
        Mnemonics::AddToMenu(&menu);
        menu.exec(ui->ListView1->viewport()->mapToGlobal(pos));
    });

    connect(ui->Undo1, &QAction::triggered, this, &TAppForm::Undo1Click);
    connect(ui->Redo1, &QAction::triggered, this, &TAppForm::Redo1Click);
    connect(ui->Delete1, &QAction::triggered, this, &TAppForm::Delete1Click);
    connect(ui->Delete2, &QAction::triggered, this, &TAppForm::Delete2Click);
    connect(ui->DeleteDuplicates1, &QAction::triggered, this, &TAppForm::DeleteDuplicates1Click);
    connect(ui->DeleteDuplicates2, &QAction::triggered, this, &TAppForm::DeleteDuplicates2Click);
    connect(ui->FindDuplicates1, &QAction::triggered, this, &TAppForm::FindDuplicates1Click);
    connect(ui->FindDuplicates2, &QAction::triggered, this, &TAppForm::FindDuplicates2Click);
    connect(ui->SelectAll1, &QAction::triggered, this, &TAppForm::SelectAll1Click);
    connect(ui->SelectAll2, &QAction::triggered, this, &TAppForm::SelectAll2Click);

    connect(ui->ButtonNew, &QPushButton::clicked, this, &TAppForm::ButtonNewClick);
    connect(ui->Splitter2, &QSplitter::splitterMoved, this, [this] { Splitter2AfterResize(); });
    ConnectOnlineHandlers();
}

void TAppForm::TranslateCaptions()
{
    const QList<QAction *> untranslated = {ui->vCard21, ui->vCard30, ui->vCard40};
    for (QAction *action : findChildren<QAction *>()) {
        if (action->isSeparator() || action->menu() || untranslated.contains(action) || action->objectName().isEmpty())
            continue;
        action->setText(Translate(captionKey(action, action->text())));
    }
    for (QMenu *menu : ui->MainMenu1->findChildren<QMenu *>()) {
        menu->setTitle(Translate(captionKey(menu, menu->title())));
    }
    for (QLabel *label : ui->PanelFields->findChildren<QLabel *>()) {
        if (label == ui->LabelAge || label == ui->LabelPhoto || label == ui->Image1)
            continue;
        label->setText(Translate(captionKey(label, label->text())));
    }
    ui->LabelNotes->setText(Translate(captionKey(ui->LabelNotes, ui->LabelNotes->text())));
    for (QPushButton *button : {ui->ButtonLoad, ui->ButtonNew, ui->ButtonSave, ui->ButtonDelete})
        button->setText(Translate(captionKey(button, button->text())));
    ui->GroupBox1->setTitle(QLatin1Char(' ') + Translate(QStringLiteral("Contact Details")) + QLatin1Char(' '));
    for (QWidget *button : {ui->ButtonEditAdr1, ui->ButtonEditAdr2})
        button->setToolTip(Translate(QStringLiteral("Edit Address")));
    for (QWidget *button : {ui->Button28, ui->Button29, ui->Button30})
        button->setToolTip(Translate(QStringLiteral("Send Email")));
    ui->Button31->setToolTip(Translate(QStringLiteral("Go to URL")));
    ui->SearchBox1->setPlaceholderText(Translate(QStringLiteral("Search")));
    m_keptBox->retranslate();
    UpdateUndoActions(); // the captions name the steps
    // Alt and a letter open a top menu, and then an item of it.
    Mnemonics::AddToMenuBar(ui->MainMenu1);
    // What a screen reader calls the controls that no label names.
    ui->ListView1->setAccessibleName(Translate(QStringLiteral("Contacts")));
    ui->ComboBox1->setAccessibleName(Translate(QStringLiteral("Address Book")));
    AccessibleNames::Assign(this);
    QtTranslations::Install(this);
}

bool TAppForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Splitter2 && event->type() == QEvent::Resize)
        FormResize();
    if (TextBoxHistoryKey(watched, event) || AddressKeyDown(watched, event) || Image1MouseDown(watched, event)
        || SearchBox1KeyDown(watched, event))
        return true;
    if (watched == ui->ListView1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        Delete1Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

int TAppForm::SplitTotal() const
{
    // The two panes share the splitter's height less its handle.
    return ui->Splitter2->height() - ui->Splitter2->handleWidth();
}

void TAppForm::FormResize()
{
    const int total = SplitTotal();
    if (total <= 0)
        return;
    const int p = m_workspace.settings().NoteBoxPercent();
    const int fields = roundHalfEven(total / (100.0 / (100 - p)));
    ui->Splitter2->setSizes({fields, total - fields});
    Splitter2AfterResize();
}

void TAppForm::Splitter2AfterResize()
{
    // Measured against the same total the split divides, so that storing
    // and applying the share give the same split again.
    const int total = SplitTotal();
    if (total <= 0)
        return;
    const int percent = roundHalfEven(double(ui->Splitter2->sizes().value(1)) / total * 100);
    // Unchanged shares are not written again: resizing sends a stream of
    // these, and the settings file is rewritten whole at every change.
    Settings &settings = m_workspace.settings();
    if (settings.NoteBoxPercentRaw() != percent)
        settings.SetNoteBoxPercent(percent); // a failed write only loses the share
}
