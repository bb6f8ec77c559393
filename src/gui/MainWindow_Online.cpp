// The Help menu's online services and information windows: language,
// feedback, about, online help, and the update check with its notice.
#include "core/online/Http.h"
#include "gui/AboutDialog.h"
#include "gui/MainWindow.h"
#include "gui/UpdateCheck.h"
#include "gui/FeedbackDialog.h"
#include "gui/UpdateNotice.h"
#include "gui/LanguageDialog.h"
#include "gui/WebPages.h"
#include "ui_MainWindow.h"

#include <QTimer>

void MainWindow::ConnectOnlineHandlers()
{
    connect(ui->languageAction, &QAction::triggered, this, &MainWindow::onLanguageActionTriggered);
    connect(ui->sendFeedbackAction, &QAction::triggered, this, &MainWindow::onSendFeedbackActionTriggered);
    connect(ui->aboutAction, &QAction::triggered, this, &MainWindow::onAboutActionTriggered);
    connect(ui->onlineHelpAction, &QAction::triggered, this, &MainWindow::onOnlineHelpActionTriggered);
    connect(ui->updateNotificationsAction, &QAction::triggered, this, &MainWindow::onUpdateNotificationsActionTriggered);

    // One check per run, a second after the start.
    m_updateCheckDelay = new QTimer(this);
    m_updateCheckDelay->setObjectName(QStringLiteral("updateCheckDelay"));
    m_updateCheckDelay->setSingleShot(true);
    m_updateCheckDelay->setInterval(1000);
    connect(m_updateCheckDelay, &QTimer::timeout, this, &MainWindow::StartUpdateCheck);
}

void MainWindow::onLanguageActionTriggered()
{
    LanguageDialog form(m_workspace, this);
    form.SetRestartCheck([this] { return RestartQuery(); });
    form.exec();
    if (!form.RestartRequested())
        return;
    // The new copy is on its way: end this one without the close question.
    m_skipCloseQuery = true;
    close();
}

void MainWindow::onSendFeedbackActionTriggered()
{
    FeedbackDialog form(m_workspace.identity(), m_workspace.settings().ServerHost(), this);
    form.exec();
}

void MainWindow::onAboutActionTriggered()
{
    AboutDialog box(m_workspace.identity(), {m_workspace.settings().ServerHost(), m_workspace.ProgramFolder()}, this);
    box.exec();
}

void MainWindow::onOnlineHelpActionTriggered()
{
    const QString product = m_workspace.identity().AppProduct.toLower().replace(u' ', u'-');
    WebPages::Open(Http::ServerAddress(
        QStringLiteral("http"), m_workspace.settings().ServerHost(), QStringLiteral("/help/") + product + u'/'));
}

void MainWindow::onUpdateNotificationsActionTriggered()
{
    // The command is enabled only after the check, when its state is open.
    if (!m_checker || !m_checker->CheckFinished())
        return;
    // The action has already toggled its own check mark.
    m_checker->state().SetShowUpdate(ui->updateNotificationsAction->isChecked());
}

void MainWindow::StartUpdateCheck()
{
    UpdateCheckOptions options;
    options.appCaption = m_workspace.identity().AppCaption;
    options.appVersion = m_workspace.identity().AppVersion;
    options.serverHost = m_workspace.settings().ServerHost();
    m_checker = new UpdateCheck(std::move(options), this);
    connect(m_checker, &QThread::finished, this, &MainWindow::ShowUpdateCheckResult);
    m_checker->start();
}

void MainWindow::ShowUpdateCheckResult()
{
    if (!m_checker->CheckFinished())
        return;
    const UpdateCheckResult &result = m_checker->result();
    ui->updateNotificationsAction->setEnabled(true);
    if (result.showUpdate == 0)
        ui->updateNotificationsAction->setChecked(false);
    if (result.noticeWanted) {
        new UpdateNotice({m_workspace.identity().AppProduct, result.replyVersion, result.downloadUrl,
                        m_workspace.settings().HomePage()},
            this); // shows itself
    }
}
