// The Help menu's online services and information windows: language,
// feedback, about, online help, and the update check with its notice.
#include "core/online/Http.h"
#include "gui/TAboutBox.h"
#include "gui/TAppForm.h"
#include "gui/TChecker.h"
#include "gui/TFeedbackForm.h"
#include "gui/TNewVer.h"
#include "gui/TTranslateForm.h"
#include "gui/WebPages.h"
#include "ui_TAppForm.h"

#include <QTimer>

void TAppForm::ConnectOnlineHandlers()
{
    connect(ui->Language1, &QAction::triggered, this, &TAppForm::Language1Click);
    connect(ui->SendFeedback1, &QAction::triggered, this, &TAppForm::SendFeedback1Click);
    connect(ui->About1, &QAction::triggered, this, &TAppForm::About1Click);
    connect(ui->Help2, &QAction::triggered, this, &TAppForm::Help2Click);
    connect(ui->UpdateNotifications1, &QAction::triggered, this, &TAppForm::UpdateNotifications1Click);

    TimerChecker = new QTimer(this);
    TimerChecker->setObjectName(QStringLiteral("TimerChecker"));
    TimerChecker->setInterval(1000);
    connect(TimerChecker, &QTimer::timeout, this, &TAppForm::TimerCheckerTimer);
}

void TAppForm::Language1Click()
{
    TTranslateForm form(m_workspace, this);
    form.SetRestartCheck([this] { return RestartQuery(); });
    form.exec();
    if (!form.RestartRequested())
        return;
    // The new copy is on its way: end this one without the close question.
    m_skipCloseQuery = true;
    close();
}

void TAppForm::SendFeedback1Click()
{
    TFeedbackForm form(m_workspace.identity(), m_workspace.settings().ServerHost(), this);
    form.exec();
}

void TAppForm::About1Click()
{
    TAboutBox box(m_workspace.identity(), {m_workspace.settings().ServerHost(), m_workspace.ProgramFolder()}, this);
    box.exec();
}

void TAppForm::Help2Click()
{
    const QString product = m_workspace.identity().AppProduct.toLower().replace(u' ', u'-');
    WebPages::Open(Http::ServerAddress(
        QStringLiteral("http"), m_workspace.settings().ServerHost(), QStringLiteral("/help/") + product + u'/'));
}

void TAppForm::UpdateNotifications1Click()
{
    // The command is enabled only after the check, when its state is open.
    if (!m_checker || !m_checker->CheckFinished())
        return;
    // The action has already toggled its own check mark.
    m_checker->state().SetShowUpdate(ui->UpdateNotifications1->isChecked());
}

void TAppForm::TimerCheckerTimer()
{
    if (!m_checker) {
        UpdateCheckOptions options;
        options.appCaption = m_workspace.identity().AppCaption;
        options.appVersion = m_workspace.identity().AppVersion;
        options.serverHost = m_workspace.settings().ServerHost();
        m_checker = new TChecker(std::move(options), this);
        m_checker->start();
        return;
    }
    if (!m_checker->CheckFinished())
        return;

    // One check per run.
    TimerChecker->stop();
    const UpdateCheckResult &result = m_checker->result();
    ui->UpdateNotifications1->setEnabled(true);
    if (result.showUpdate == 0)
        ui->UpdateNotifications1->setChecked(false);
    if (result.noticeWanted) {
        new TNewVer({m_workspace.identity().AppProduct, result.replyVersion, result.downloadUrl,
                        m_workspace.settings().HomePage()},
            this); // shows itself
    }
}
