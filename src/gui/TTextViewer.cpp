/*
 * A dialog that shows the given text in the system's fixed-width font under the given title;
 * text() returns what the text box holds now.
 */
#include "gui/TTextViewer.h"

#include "gui/AccessibleNames.h"
#include "ui_TTextViewer.h"

#include <QFontDatabase>

TTextViewer::TTextViewer(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTextViewer>())
{
    ui->setupUi(this);
    setWindowTitle(title);
    ui->Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->Memo1->setPlainText(text);
    AccessibleNames::Assign(this);
}

TTextViewer::~TTextViewer() = default;

QString TTextViewer::text() const
{
    return ui->Memo1->toPlainText();
}
