// The import report: the count of the last import in the status bar, and
// the window with what each file gave and left out.
#include "core/i18n/Translator.h"
#include "gui/TAppForm.h"
#include "gui/TImportReportForm.h"
#include "gui/WindowPlacement.h"
#include "ui_TAppForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

// Puts the count of the last import and a flat Report button into the status bar, and opens a
// single window listing the import report that is reused each time. The button and the
// ImportReport1 command both lead to ImportReport1Click. ShowImportOutcome refreshes the count
// and, once the window exists, its content. SetupReport must run before ShowImportOutcome, which
// uses the label it creates.
void TAppForm::SetupReport()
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
    ui->StatusBar1->addPermanentWidget(panel);
    connect(ButtonReport, &QPushButton::clicked, this, &TAppForm::ImportReport1Click);
    connect(ui->ImportReport1, &QAction::triggered, this, &TAppForm::ImportReport1Click);
    ShowImportOutcome();
}

void TAppForm::ShowImportOutcome()
{
    const qint64 count = m_workspace.ImportedContacts();
    // Exactly one contact gets its own phrase. Any other count, zero included, fills %s with the
    // number in the locale's grouping, so 1234 becomes 1,234 in an English locale.
    ImportCountPanel->setText(count == 1 ? Translate(QStringLiteral("1 contact imported"))
                                         : Translate(QStringLiteral("%s contacts imported"))
                                               .replace(QLatin1String("%s"), QLocale().toString(count)));
    if (m_reportForm)
        m_reportForm->ShowReport(m_workspace.ImportReport);
}

void TAppForm::ImportReport1Click()
{
    // The running import writes the report; it is shown when it ends.
    if (ImportRunning())
        return;
    if (!m_reportForm)
        m_reportForm = new TImportReportForm(this);
    m_reportForm->ShowReport(m_workspace.ImportReport);
    // Only a hidden window is centred, so an open one keeps the place the user moved it to.
    if (!m_reportForm->isVisible())
        WindowPlacement::CentreOn(m_reportForm, this);
    m_reportForm->show();
    m_reportForm->raise();
    m_reportForm->activateWindow();
}
