// The window's furniture: controls set up beyond the .ui file, the one
// place where handlers are connected, caption translation and the notes
// box split.
#include "core/i18n/Translator.h"
#include "gui/KeptLinesBox.h"
#include "gui/Mnemonics.h"
#include "gui/QtTranslations.h"
#include "gui/TAppForm.h"
#include "ui_TAppForm.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>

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
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({283, 435});
    ui->Splitter2->installEventFilter(this);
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
    connect(ui->SearchBox1, &QLineEdit::returnPressed, this, [this] { FocusListFromSearch(false); });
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
    // Alt and a letter of the translated title open a top menu.
    Mnemonics::AddToMenuBar(ui->MainMenu1);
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
