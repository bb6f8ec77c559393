// Where the search looks (names only or every field) and whether it runs
// while the user types: the Settings, "Search" submenu.
#include "gui/MainWindow.h"
#include "ui_MainWindow.h"

#include <QActionGroup>
#include <QTimer>

namespace {

const QString kSearchModeKey = QStringLiteral("SearchMode");
const QString kSearchAsYouTypeKey = QStringLiteral("SearchAsYouType");
const QString kAllFields = QStringLiteral("AllFields");
const QString kNamesOnly = QStringLiteral("NamesOnly");

// Long enough that a word typed at speed is searched once, short enough to
// feel immediate.
constexpr int kTypingPauseMs = 150;

} // namespace

void MainWindow::SetupSearch()
{
    auto *modes = new QActionGroup(this);
    modes->addAction(ui->searchModeNamesOnlyAction);
    modes->addAction(ui->searchModeAllFieldsAction);

    searchTimer = new QTimer(this);
    searchTimer->setObjectName(QStringLiteral("searchTimer"));
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(kTypingPauseMs);

    const IniFile &ini = m_workspace.settings().ini();
    const bool allFields = ini.readString(Settings::kSection, kSearchModeKey) == kAllFields;
    (allFields ? ui->searchModeAllFieldsAction : ui->searchModeNamesOnlyAction)->setChecked(true);
    m_workspace.book().setSearchMode(allFields ? SearchMode::AllFields : SearchMode::NamesOnly);
    ui->searchAsYouTypeAction->setChecked(
        ini.readString(Settings::kSection, kSearchAsYouTypeKey) == QStringLiteral("1"));

    connect(
        ui->searchModeNamesOnlyAction, &QAction::triggered, this, [this] { onSearchModeActionTriggered(SearchMode::NamesOnly); });
    connect(
        ui->searchModeAllFieldsAction, &QAction::triggered, this, [this] { onSearchModeActionTriggered(SearchMode::AllFields); });
    connect(ui->searchAsYouTypeAction, &QAction::triggered, this, &MainWindow::onSearchAsYouTypeActionToggled);
    connect(searchTimer, &QTimer::timeout, this, &MainWindow::runSearch);
}

void MainWindow::onSearchModeActionTriggered(SearchMode mode)
{
    m_workspace.book().setSearchMode(mode);
    // A failed write only forgets the choice for the next start.
    m_workspace.settings().WriteValue(
        Settings::kSection, kSearchModeKey, mode == SearchMode::AllFields ? kAllFields : kNamesOnly);
    // The text in force is looked for again where the user now wants it.
    if (!m_workspace.book().list().SearchText.isEmpty())
        runSearch();
}

void MainWindow::onSearchAsYouTypeActionToggled(bool checked)
{
    m_workspace.settings().WriteValue(
        Settings::kSection, kSearchAsYouTypeKey, checked ? QStringLiteral("1") : QStringLiteral("0"));
    if (!checked)
        searchTimer->stop();
}

void MainWindow::onSearchEditChanged(const QString &text)
{
    if (text.isEmpty()) {
        searchTimer->stop();
        runSearch();
    } else if (ui->searchAsYouTypeAction->isChecked()) {
        searchTimer->start(); // restarted by every key: runs after a pause
    }
}

void MainWindow::runSearch()
{
    searchTimer->stop();
    // A search drops the letter filter; the letter highlight stays.
    m_workspace.book().setLetterFilter({});
    m_workspace.book().setSearchText(ui->searchEdit->text());
    LoadContacts(m_workspace.book().activeBookNo(), 0);
}
