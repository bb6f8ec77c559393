// The import report: the count of the last import in the status bar, and
// the window with what each file gave and left out.
#include "core/i18n/Translator.h"
#include "gui/MainWindow.h"
#include "gui/ImportReportWindow.h"
#include "gui/WindowPlacement.h"
#include "ui_MainWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

// The panel sits permanently in the status bar with the import count and a flat Report button. The
// button and the menu action open the same window. The final call fills in the count at startup.
void MainWindow::SetupReport()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ImportPanel"));
    ImportCountPanel = new QLabel(panel);
    ImportCountPanel->setObjectName(QStringLiteral("ImportCountPanel"));
    ButtonReport = new QPushButton(Translate(QStringLiteral("Report...")), panel);
    ButtonReport->setObjectName(QStringLiteral("ButtonReport"));
    ButtonReport->setFlat(true);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImportCountPanel);
    layout->addWidget(ButtonReport);
    ui->mainStatusBar->addPermanentWidget(panel);
    connect(ButtonReport, &QPushButton::clicked, this, &MainWindow::onImportReportActionTriggered);
    connect(ui->importReportAction, &QAction::triggered, this, &MainWindow::onImportReportActionTriggered);
    ShowImportOutcome();
}

void MainWindow::ShowImportOutcome()
{
    const qint64 count = m_workspace.ImportedContacts();
    // One contact gets its own sentence. Any other count, zero included, replaces %s with the
    // locale's number form, for example 1234 as "1,234 contacts imported".
    ImportCountPanel->setText(count == 1 ? Translate(QStringLiteral("1 contact imported"))
                                         : Translate(QStringLiteral("%s contacts imported"))
                                               .replace(QLatin1String("%s"), QLocale().toString(count)));
    // The window exists only after it has first been opened; an open one is refreshed with the new
    // report.
    if (m_reportForm)
        m_reportForm->ShowReport(m_workspace.ImportReport);
}

void MainWindow::onImportReportActionTriggered()
{
    // The running import writes the report; it is shown when it ends.
    if (ImportRunning())
        return;
    // Made once and then kept as a child of the main window, so later calls reuse it.
    if (!m_reportForm)
        m_reportForm = new ImportReportWindow(this);
    m_reportForm->ShowReport(m_workspace.ImportReport);
    // Only a hidden window is centred, so an open window the user has moved stays where it is.
    if (!m_reportForm->isVisible())
        WindowPlacement::CentreOn(m_reportForm, this);
    m_reportForm->show();
    // raise and activateWindow bring an already open window to the front.
    m_reportForm->raise();
    m_reportForm->activateWindow();
}
