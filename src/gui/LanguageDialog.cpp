/*
 * The language window: a combo box of the available language files, each with a flag, its own name
 * and its translators' credit. SetUp fills it with signals blocked and remembers the starting
 * choice. OK with that same choice just closes. A different choice is confirmed, then checked by
 * the optional restart check, stored as the language file and followed by a written restart script
 * that is launched. The launcher used is a static hook shared by every dialog.
 */
#include "gui/LanguageDialog.h"

#include "core/Workspace.h"
#include "core/app/RestartScript.h"
#include "core/i18n/LanguageChoice.h"
#include "core/i18n/Translator.h"
#include "core/online/Http.h"
#include "gui/AccessibleNames.h"
#include "gui/LanguageOwnNames.h"
#include "gui/MessageDialogs.h"
#include "gui/Mnemonics.h"
#include "gui/OnlinePictures.h"
#include "gui/WebPages.h"
#include "ui_LanguageDialog.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <stdexcept>

namespace {

// Appended to the chosen item to name the stored file: "German" gives "German.lang.txt".
const QString kLanguageSuffix = QStringLiteral(".lang.txt");

// A function-local static: one launcher for all dialogs, empty until SetScriptLauncher sets one.
LanguageDialog::ScriptLauncher &scriptLauncher()
{
    static LanguageDialog::ScriptLauncher launcher;
    return launcher;
}

// An empty launcher falls back to RestartScript::Launch; the result is whichever one ran.
bool launchScript(const QString &scriptPath, const QString &folder)
{
    if (scriptLauncher())
        return scriptLauncher()(scriptPath, folder);
    return RestartScript::Launch(scriptPath, folder);
}

} // namespace

void LanguageDialog::SetScriptLauncher(ScriptLauncher launcher)
{
    scriptLauncher() = std::move(launcher);
}

LanguageDialog::LanguageDialog(Workspace &workspace, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::LanguageDialog>()), m_workspace(workspace)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(622, 227);

    QPalette palette = ui->translatorText->palette();
    // The credits box takes the button colour as its background.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    ui->translatorText->setPalette(palette);
    ui->okButton->setIcon(OnlinePictures::Tick());
    ui->copyAction->setIcon(OnlinePictures::Copy());
    ui->contributeLink->setToolTip(TranslationPage());
    // Routes clicks on the link through eventFilter, which opens the translation page.
    ui->contributeLink->installEventFilter(this);

    // Cancel (and Escape) leaves the language as it was.
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    ui->LayoutBottom->addWidget(cancelButton);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Connected before SetUp; SetUp blocks these signals while filling and calls
    // onLanguageComboChanged once itself.
    connect(ui->languageCombo, &QComboBox::currentIndexChanged, this, &LanguageDialog::onLanguageComboChanged);
    connect(ui->okButton, &QPushButton::clicked, this, &LanguageDialog::onOkButtonClicked);
    connect(ui->copyAction, &QAction::triggered, this, &LanguageDialog::onCopyActionTriggered);
    connect(ui->selectAllAction, &QAction::triggered, this, &LanguageDialog::onSelectAllActionTriggered);
    // The menu lives on the stack; exec blocks until it closes.
    connect(ui->translatorText, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu textMenu(this);
        textMenu.setObjectName(QStringLiteral("textMenu"));
        textMenu.addAction(ui->copyAction);
        textMenu.addAction(ui->selectAllAction);
        textMenu.exec(ui->translatorText->viewport()->mapToGlobal(pos));
    });

    SetUp();
}

LanguageDialog::~LanguageDialog() = default;

// Runs once, from the constructor, after every widget and connection exists.
void LanguageDialog::SetUp()
{
    setWindowTitle(Translate(QStringLiteral("Language")));
    ui->languageLabel->setText(Translate(QStringLiteral("User Interface Language:")));
    ui->translatorLabel->setText(Translate(QStringLiteral("Translated by:")));
    ui->okButton->setText(Translate(QStringLiteral("OK")));
    cancelButton->setText(Translate(QStringLiteral("Cancel")));
    Mnemonics::AddToButtons(this);
    AccessibleNames::Assign(this);
    ui->contributeLink->setText(Translate(QStringLiteral("Contribute to Translation")));
    ui->copyAction->setText(Translate(QStringLiteral("Copy")));
    ui->selectAllAction->setText(Translate(QStringLiteral("Select All")));

    const Translator &translator = Translator::global();
    // Without the blocker, each addItem and the index change would rebuild the credit text.
    const QSignalBlocker blocker(ui->languageCombo);
    for (const QString &name : LanguageChoice::LanguageNames(translator.AvailableLanguageFiles())) {
        const QString flag = QStringLiteral(":/flags/") + LanguageChoice::FlagNameFor(name) + QStringLiteral(".png");
        // Shown by its own name; the item's data names its file.
        ui->languageCombo->addItem(QIcon(flag), LanguageOwnNames::Of(name), name);
    }
    const int current = ui->languageCombo->findData(translator.CurrentLanguageName());
    // Falls back to English when no language file is loaded or the current language is not in the
    // list.
    ui->languageCombo->setCurrentIndex(current >= 0 && !translator.LoadedLanguageFile().isEmpty()
            ? current
            : ui->languageCombo->findData(LanguageChoice::kEnglish));
    onLanguageComboChanged();
    // The baseline for OK: only a different item leads to a restart.
    m_rememberedLanguage = ChosenLanguage();
}

QString LanguageDialog::ChosenLanguage() const
{
    return ui->languageCombo->currentData().toString();
}

void LanguageDialog::onLanguageComboChanged()
{
    const QString credit = LanguageChoice::CreditText(ChosenLanguage(), m_workspace.LanguagesFolder());
    ui->translatorText->setPlainText(LanguageChoice::CreditLines(credit).join(u'\n'));
}

void LanguageDialog::onOkButtonClicked()
{
    const QString chosen = ChosenLanguage();
    // An unchanged choice closes without a restart, and RestartRequested stays false.
    if (chosen == m_rememberedLanguage) {
        accept();
        return;
    }
    const int answer = MessageDialogs::CustomMessageDlg(this, Translate(QStringLiteral("Restart Application?")),
        MessageDialogs::Kind::Confirmation, QMessageBox::Yes | QMessageBox::No,
        Translate(QStringLiteral("Confirmation")), {Translate(QStringLiteral("Yes")), Translate(QStringLiteral("No"))});
    if (answer != MessageDialogs::Answer::Yes)
        return;
    // The check runs after the user says Yes and before anything is stored; false leaves
    // everything as it was.
    if (m_restartCheck && !m_restartCheck())
        return;

    // A choice that could not be stored would be lost by the restart.
    if (!m_workspace.SetLanguageFile(chosen + kLanguageSuffix)) {
        MessageDialogs::ShowMessage(
            this, m_workspace.settings().error(), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return;
    }
    // Lets pending events be handled between the steps before the program ends.
    QCoreApplication::processEvents();

    QString script;
    try {
        // Any std::exception from writing the script is shown, and the dialog stays open.
        script = RestartScript::Write(m_workspace.DataFolder(), QCoreApplication::applicationFilePath());
    } catch (const std::exception &e) {
        // The choice is stored: it applies at the next start.
        MessageDialogs::ShowMessage(
            this, QString::fromStdString(e.what()), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return;
    }
    QCoreApplication::processEvents();

    // The launcher's result is not checked; the restart is marked requested either way.
    launchScript(script, m_workspace.DataFolder()); // a failure still ends the program
    QCoreApplication::processEvents();
    // Set before accept, so the caller reads it once exec returns.
    m_restartRequested = true;
    accept();
}

// Also used as the link's tooltip, so the address shown is the one opened.
QString LanguageDialog::TranslationPage() const
{
    return Http::ServerAddress(
        QStringLiteral("https"), m_workspace.settings().ServerHost(), QStringLiteral("/translation/"));
}

void LanguageDialog::onContributeLinkClicked()
{
    WebPages::Open(TranslationPage());
}

void LanguageDialog::onCopyActionTriggered()
{
    ui->translatorText->copy();
}

void LanguageDialog::onSelectAllActionTriggered()
{
    ui->translatorText->selectAll();
}

// Only a left-button release on the link is consumed; everything else goes to the base filter.
bool LanguageDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->contributeLink && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        onContributeLinkClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
