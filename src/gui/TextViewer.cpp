/*
 * Builds the designer form, sets the title, shows the text in the system fixed-width font and
 * assigns accessible names. text() reads the edit's contents back.
 */
#include "gui/TextViewer.h"

#include "gui/AccessibleNames.h"
#include "ui_TextViewer.h"

#include <QFontDatabase>

TextViewer::TextViewer(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TextViewer>())
{
    ui->setupUi(this);
    setWindowTitle(title);
    ui->textEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->textEdit->setPlainText(text);
    AccessibleNames::Assign(this);
}

TextViewer::~TextViewer() = default;

QString TextViewer::text() const
{
    return ui->textEdit->toPlainText();
}
