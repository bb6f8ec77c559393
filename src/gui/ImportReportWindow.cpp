/*
 * Shows the import report in a separate window: read-only fixed-width text with Save As and Close
 * buttons. ShowReport replaces the text. Save As writes the text currently shown, converted by
 * ImportReportText::FileBytes, through SaveAll, and shows a warning with SaveAll's reason when the
 * write fails.
 */
#include "gui/ImportReportWindow.h"

#include "core/i18n/Translator.h"
#include "core/report/ImportReportText.h"
#include "core/text/WriteAll.h"
#include "gui/AccessibleNames.h"
#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"
#include "gui/Mnemonics.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// Qt::Window makes it a top-level window even though it has a parent, which still owns it.
ImportReportWindow::ImportReportWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ImportReportForm"));
    setWindowTitle(Translate(QStringLiteral("Import Report")));
    resize(560, 480);

    MemoReport = new QPlainTextEdit(this);
    MemoReport->setObjectName(QStringLiteral("MemoReport"));
    MemoReport->setReadOnly(true); // still selectable and copyable
    // With no wrapping and a fixed-width font, each report line stays on one screen line.
    MemoReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    ButtonSaveAs = new QPushButton(Translate(QStringLiteral("Save As...")), this);
    ButtonSaveAs->setObjectName(QStringLiteral("ButtonSaveAs"));
    ButtonClose = new QPushButton(Translate(QStringLiteral("Close")), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonSaveAs);
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoReport, 1);
    layout->addLayout(buttons);

    Mnemonics::AddToButtons(this);

    AccessibleNames::Assign(this);
    // Escape closes the window, as it closes a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(ButtonSaveAs, &QPushButton::clicked, this, &ImportReportWindow::ButtonSaveAsClick);
    connect(ButtonClose, &QPushButton::clicked, this, &ImportReportWindow::ButtonCloseClick);
}

void ImportReportWindow::ShowReport(const std::vector<FileReport> &reports)
{
    MemoReport->setPlainText(ImportReportText::Text(reports));
}

void ImportReportWindow::ButtonSaveAsClick()
{
    // With confirmOverwrite true the chooser asks before replacing a file; "txt" is the default
    // suffix.
    const QString path = FileDialogs::SaveFile(
        this, {Translate(QStringLiteral("Text File (*.txt)")), {QStringLiteral("*.txt")}}, QStringLiteral("txt"), true);
    if (path.isEmpty())
        return;
    QString reason;
    // SaveAll returns true on success and fills reason otherwise.
    if (SaveAll(path, ImportReportText::FileBytes(MemoReport->toPlainText()), reason))
        return;
    MessageDialogs::ShowMessage(this,
        Translate(QStringLiteral("Cannot write the file %s.")).replace(QLatin1String("%s"), path)
            + QStringLiteral("\n\n") + reason,
        Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Warning);
}

void ImportReportWindow::ButtonCloseClick()
{
    close();
}
