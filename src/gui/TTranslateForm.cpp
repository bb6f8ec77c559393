/*
 * Lists the available interface languages, each under its own name and flag, shows the credit text
 * of the chosen one, and links to the translation page. Confirming a language other than the one
 * current at opening asks whether to restart. After an optional restart check, it stores the
 * language file in the workspace, writes a restart script to the data folder, launches it and sets
 * m_restartRequested before accepting. Scripts are launched through a launcher that can be
 * replaced, and RestartScript::Launch is used when none is set.
 */
#include "gui/TTranslateForm.h"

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
#include "ui_TTranslateForm.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <stdexcept>

namespace {

// Appended to a language name to give the file name stored as the choice.
const QString kLanguageSuffix = QStringLiteral(".lang.txt");

TTranslateForm::ScriptLauncher &scriptLauncher()
{
    static TTranslateForm::ScriptLauncher launcher;
    return launcher;
}

bool launchScript(const QString &scriptPath, const QString &folder)
{
    // A set launcher replaces RestartScript::Launch entirely; setting an empty function brings the
    // default back.
    if (scriptLauncher())
        return scriptLauncher()(scriptPath, folder);
    return RestartScript::Launch(scriptPath, folder);
}

} // namespace

void TTranslateForm::SetScriptLauncher(ScriptLauncher launcher)
{
    scriptLauncher() = std::move(launcher);
}

TTranslateForm::TTranslateForm(Workspace &workspace, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTranslateForm>()), m_workspace(workspace)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(622, 227);

    QPalette palette = ui->RichEdit1->palette();
    // The credit box is painted in the button colour instead of the usual text-box base.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    ui->RichEdit1->setPalette(palette);
    ui->Button1->setIcon(OnlinePictures::Tick());
    ui->Copy1->setIcon(OnlinePictures::Copy());
    ui->Label3->setToolTip(TranslationPage());
    ui->Label3->installEventFilter(this);

    // Cancel (and Escape) leaves the language as it was.
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    ui->LayoutBottom->addWidget(cancelButton);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TTranslateForm::ComboBox1Change);
    connect(ui->Button1, &QPushButton::clicked, this, &TTranslateForm::Button1Click);
    connect(ui->Copy1, &QAction::triggered, this, &TTranslateForm::Copy1Click);
    connect(ui->SelectAll1, &QAction::triggered, this, &TTranslateForm::SelectAll1Click);
    // The copy and select-all menu is built afresh for each request and destroyed when exec
    // returns.
    connect(ui->RichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu PopupMenu1(this);
        PopupMenu1.setObjectName(QStringLiteral("PopupMenu1"));
        PopupMenu1.addAction(ui->Copy1);
        PopupMenu1.addAction(ui->SelectAll1);
        PopupMenu1.exec(ui->RichEdit1->viewport()->mapToGlobal(pos));
    });

    FormCreate();
}

TTranslateForm::~TTranslateForm() = default;

void TTranslateForm::FormCreate()
{
    setWindowTitle(Translate(QStringLiteral("Language")));
    ui->Label1->setText(Translate(QStringLiteral("User Interface Language:")));
    ui->Label2->setText(Translate(QStringLiteral("Translated by:")));
    ui->Button1->setText(Translate(QStringLiteral("OK")));
    cancelButton->setText(Translate(QStringLiteral("Cancel")));
    Mnemonics::AddToButtons(this);
    AccessibleNames::Assign(this);
    ui->Label3->setText(Translate(QStringLiteral("Contribute to Translation")));
    ui->Copy1->setText(Translate(QStringLiteral("Copy")));
    ui->SelectAll1->setText(Translate(QStringLiteral("Select All")));

    const Translator &translator = Translator::global();
    // Blocks currentIndexChanged while the list fills, so ComboBox1Change runs once, below, and
    // not for each added item.
    const QSignalBlocker blocker(ui->ComboBox1);
    for (const QString &name : LanguageChoice::LanguageNames(translator.AvailableLanguageFiles())) {
        const QString flag = QStringLiteral(":/flags/") + LanguageChoice::FlagNameFor(name) + QStringLiteral(".png");
        // Shown by its own name; the item's data names its file.
        ui->ComboBox1->addItem(QIcon(flag), LanguageOwnNames::Of(name), name);
    }
    const int current = ui->ComboBox1->findData(translator.CurrentLanguageName());
    // Falls back to English when the current language is not in the list or no language file is
    // loaded, even if another language name is current.
    ui->ComboBox1->setCurrentIndex(current >= 0 && !translator.LoadedLanguageFile().isEmpty()
            ? current
            : ui->ComboBox1->findData(LanguageChoice::kEnglish));
    ComboBox1Change();
    // Remembers the starting choice so Button1Click can tell whether it changed.
    m_rememberedLanguage = ChosenLanguage();
}

QString TTranslateForm::ChosenLanguage() const
{
    return ui->ComboBox1->currentData().toString();
}

void TTranslateForm::ComboBox1Change()
{
    // Reads the chosen language's credit from the workspace's languages folder and shows it one
    // line per entry.
    const QString credit = LanguageChoice::CreditText(ChosenLanguage(), m_workspace.LanguagesFolder());
    ui->RichEdit1->setPlainText(LanguageChoice::CreditLines(credit).join(u'\n'));
}

void TTranslateForm::Button1Click()
{
    const QString chosen = ChosenLanguage();
    // An unchanged choice closes the dialog with no question and no restart.
    if (chosen == m_rememberedLanguage) {
        accept();
        return;
    }
    const int answer = MessageDialogs::CustomMessageDlg(this, Translate(QStringLiteral("Restart Application?")),
        MessageDialogs::Kind::Confirmation, QMessageBox::Yes | QMessageBox::No,
        Translate(QStringLiteral("Confirmation")), {Translate(QStringLiteral("Yes")), Translate(QStringLiteral("No"))});
    if (answer != MessageDialogs::mrYes)
        return;
    // A set restart check may refuse, and the dialog then stays open with the new choice still
    // selected.
    if (m_restartCheck && !m_restartCheck())
        return;

    // A choice that could not be stored would be lost by the restart.
    if (!m_workspace.SetLanguageFile(chosen + kLanguageSuffix)) {
        MessageDialogs::ShowMessage(
            this, m_workspace.settings().error(), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return;
    }
    // Lets waiting events, such as repaints, run between the steps of the restart.
    QCoreApplication::processEvents();

    QString script;
    try {
        script = RestartScript::Write(m_workspace.DataFolder(), QCoreApplication::applicationFilePath());
    } catch (const std::exception &e) {
        // The choice is stored: it applies at the next start.
        MessageDialogs::ShowMessage(
            this, QString::fromStdString(e.what()), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return;
    }
    QCoreApplication::processEvents();

    launchScript(script, m_workspace.DataFolder()); // a failure still ends the program
    QCoreApplication::processEvents();
    // Set only once the script is launched; a failure to store the choice or to write the script
    // returns earlier and leaves it false.
    m_restartRequested = true;
    accept();
}

QString TTranslateForm::TranslationPage() const
{
    return Http::ServerAddress(
        QStringLiteral("https"), m_workspace.settings().ServerHost(), QStringLiteral("/translation/"));
}

void TTranslateForm::Label3Click()
{
    WebPages::Open(TranslationPage());
}

void TTranslateForm::Copy1Click()
{
    ui->RichEdit1->copy();
}

void TTranslateForm::SelectAll1Click()
{
    ui->RichEdit1->selectAll();
}

bool TTranslateForm::eventFilter(QObject *watched, QEvent *event)
{
    // A left release on the link label opens the translation page, whose address is also the
    // label's tooltip.
    if (watched == ui->Label3 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label3Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
