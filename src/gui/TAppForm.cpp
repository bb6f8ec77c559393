/*
 * Creates the main window, starts the workspace at once and runs its first load from a 10 ms
 * single-shot timer after the event loop starts. FormClose closes the workspace exactly once,
 * whether it is called from closeEvent or from the destructor.
 */
#include "gui/TAppForm.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>

TAppForm::TAppForm(const WorkspaceOptions &options, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AppForm"));
    resize(718, 541);
    FormCreate(options);
}

TAppForm::~TAppForm()
{
    FormClose();
}

void TAppForm::FormCreate(const WorkspaceOptions &options)
{
    // A non-empty result is a language error; it is shown as a warning and startup continues.
    const QString languageError = m_workspace.Start(options);
    setWindowTitle(m_workspace.identity().AppCaption);
    if (!languageError.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Cardwright"), languageError);

    TimerLoad = new QTimer(this);
    TimerLoad->setObjectName(QStringLiteral("TimerLoad"));
    TimerLoad->setSingleShot(true);
    TimerLoad->setInterval(10);
    connect(TimerLoad, &QTimer::timeout, this, &TAppForm::TimerLoadTimer);
    TimerLoad->start();
}

void TAppForm::TimerLoadTimer()
{
    TimerLoad->stop();
    m_workspace.FirstLoad();
}

bool TAppForm::FormCloseQuery()
{
    // Closing is always allowed.
    return true;
}

void TAppForm::FormClose()
{
    // Both closeEvent and the destructor call this method, so m_closed makes the second call
    // return without closing again.
    if (m_closed)
        return;
    m_closed = true;
    m_workspace.Close();
}

void TAppForm::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}
