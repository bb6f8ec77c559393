#pragma once

#include "core/Workspace.h"
#include "core/carddav/CardDavClient.h"
#include "core/carddav/DavConnection.h"
#include "core/carddav/SyncMerge.h"
#include "core/carddav/SyncOutcome.h"
#include "core/csv/CsvWriter.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class ServerBook;
class ServerBookController;
class ContactListModel;
class ContactLinkControls;
class ContactPhotoBox;
class GroupEditor;
class GroupFilterBox;
class KeptLinesBox;
class LetterBar;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class UpdateCheck;
class ImportThread;
class ImportReportWindow;
class DuplicatesWindow;

namespace Ui {
class MainWindow;
}

// The main window. It owns the run's Workspace; its handlers ask the user,
// call the workspace and show the outcome. The class is split over several
// files by concern (MainWindow_*.cpp).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `commandLineFiles` are imported once after the first load: CSV files
    // first, then every vCard file in one import.
    explicit MainWindow(
        const WorkspaceOptions &options, const QStringList &commandLineFiles = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The program's window as the user starts it: `arguments` are the
    // process arguments, program name first; the files among them are
    // imported. The window is shown.
    static std::unique_ptr<MainWindow> Open(const QStringList &arguments, const WorkspaceOptions &options);

    Workspace &workspace() { return m_workspace; }

    bool ImportRunning() const;
    // Nothing is pending: the first load and the command line's files are
    // done, no import runs and no list load waits. Scripted runs wait for
    // this between commands.
    bool Idle() const;

    // Starts a new copy of the program for a restart; tests replace it
    // (an empty launcher restores the real one).
    using RestartLauncher = std::function<void()>;
    static void SetRestartLauncher(RestartLauncher launcher);

public Q_SLOTS:
    // Lifecycle (MainWindow.cpp)
    // Reads the book list, offers left books back and loads the list.
    void LoadFirstBook();
    void onClearActionTriggered();
    void onResetToDefaultsActionTriggered();
    void onExitActionTriggered();

    // The contact list (MainWindow_List.cpp)
    void LoadContacts(int bookNo, int contactNo);
    void RefreshDatabase();
    void onSortByFirstNameActionTriggered();
    void onSortByLastNameActionTriggered();
    // The search box (MainWindow_Search.cpp)
    void onSearchEditChanged(const QString &text);
    void runSearch();
    void onSearchModeActionTriggered(SearchMode mode);
    void onSearchAsYouTypeActionToggled(bool checked);
    void onSelectAllActionTriggered();
    // Another address book chosen: the panel's contact is not in it.
    void onBookComboChanged(int index);

    // Deletions (MainWindow_Delete.cpp)
    void onDeleteActionTriggered();
    void onDeleteDuplicatesActionTriggered();

    // Finding and merging duplicates (MainWindow_Duplicates.cpp)
    void onFindDuplicatesActionTriggered();
    // Undo and Redo (MainWindow_Undo.cpp)
    void onUndoActionTriggered();
    void onRedoActionTriggered();

    // The details panel (MainWindow_Editor.cpp)
    void LoadContactDetails();
    void MarkContactEdited();
    void onSaveButtonClicked();
    // Offers typed edits for saving, then empties the panel for a new
    // contact (File > New and the panel's New button).
    void StartNewContact();
    void onDeleteButtonClicked();
    // Save and Delete as the panel allows: Save after an edit, Delete with
    // a stored contact.
    void enableEditButtons();
    void disableEditButtons();

    // Imports (MainWindow_Import.cpp)
    void onLoadVCardsActionTriggered();
    // Imports the files of the command line once nothing else runs.
    void ImportCommandLineFiles();
    // The report of the last import (MainWindow_Report.cpp)
    void onImportReportActionTriggered();

    // Exports (MainWindow_Export.cpp)
    void onExportVCardActionTriggered();
    void onVCard21ActionTriggered();
    void onVCard30ActionTriggered();
    void onVCard40ActionTriggered();
    void onDefaultCsvActionTriggered();
    void onExcelCsvActionTriggered();
    void onGoogleCsvActionTriggered();
    void onOutlookCsvActionTriggered();
    void onYahooCsvActionTriggered();

    // Online services and information windows (MainWindow_Online.cpp)
    void onLanguageActionTriggered();
    void onSendFeedbackActionTriggered();
    void onAboutActionTriggered();
    void onOnlineHelpActionTriggered();
    void onUpdateNotificationsActionTriggered();
    void StartUpdateCheck();
    void ShowUpdateCheckResult();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // MainWindow.cpp
    // Starts the workspace, builds the panes and connects them; the first
    // load follows once the window is up.
    void SetUp(const WorkspaceOptions &options);
    void ApplySettings();
    // The window follows the book's state through its signals.
    void ConnectBook();
    void ShowBooks();
    void ShowSortOrder(bool byLastName);
    // The question at exit about changes not exported; false keeps the
    // window open.
    bool AskSaveBeforeClose();
    // Waits for the workers and closes the workspace; once.
    void EndRun();
    // Before a restart ends this run: offers the typed edits and then the
    // contacts for saving, as closing does. False stops the restart.
    bool RestartQuery();

    // MainWindow_Recovery.cpp
    // Offers back, newest first, the books that runs which did not end
    // normally left behind; runs once, after the first load.
    void OfferOrphanBooks();
    // The restore question for one left book: Answer::Yes, Answer::No or Answer::Cancel.
    int AskRestoreBook(const OrphanBooks::Book &book);

    // MainWindow_Layout.cpp
    void SetupWindow();
    // The letter bar's keys and the Tab order.
    void SetupKeyboard();
    // The size, place and list width of the last run, or on the first
    // start a size that shows the whole panel.
    void ApplyWindowPlacement();
    void RememberWindowPlacement();
    void ConnectHandlers();
    void TranslateCaptions();
    // Splits the panel between fields and notes by the stored share.
    void ApplyNoteBoxShare();
    int SplitTotal() const;
    void onDetailsSplitterResized();

    // MainWindow_List.cpp
    void SetupList();
    // After the load, `showContactNo` is selected; when it is not listed,
    // the row at `nearRow` (or the last one), unless nearRow is negative.
    void LoaderStep(int showContactNo, int nearRow = -1);
    // Shows an error text of a load or a store operation; empty: nothing.
    void ShowError(const QString &error);
    void onLetterButtonClicked(QPushButton *button);

    // MainWindow_Groups.cpp
    void SetupGroupFilter();
    void SetupGroupActions();
    // The panel's row of groups, above the kept lines.
    void SetupGroupPanel();
    void ShowContactGroups(const QString &keptLines);
    void onAddToGroupActionTriggered();
    void onRemoveFromGroupActionTriggered();
    void onNewGroupActionTriggered();
    void onRenameGroupActionTriggered();
    void onDeleteGroupActionTriggered();
    // The book's group names, in list order; empty on a store error.
    QStringList GroupNames();
    // The group an action on one group acts on: the one the filter shows,
    // else the one the user picks among `names`.
    std::optional<QString> GroupToActOn(const QString &caption, const QStringList &names);
    // Runs a group change with the panel's edits settled first; reloads the
    // list after it. False when nothing ran.
    bool RunGroupChange(const std::function<void(GroupEditor &)> &change);
    QList<int> SelectedContactNos() const;
    // Lists the book's groups in the filter after a load.
    void RefreshGroupFilter();
    void onGroupFilterChanged(const QString &name);

    void highlightLetterButton(const QString &letter, QPushButton *letterButton);
    void updateContactCount();
    void onContactListSelectionChanged();
    // False when no row shows the contact.
    bool SelectContactRow(int contactNo);
    void SelectListRow(int row);
    // Selects the rows and makes `currentRow` current and visible, without
    // loading a contact into the panel or moving the focus.
    void SelectRowsQuietly(const QList<int> &rows, int currentRow);
    // Re-sorts the listed rows; the selected contacts stay selected.
    void SortList(bool byLastName);
    // After a load: the shown contact is chosen in the list again, or the
    // panel lets it go when the filters hide it.
    void MatchPanelToList();
    // Edit and list Delete act on the selection: enabled only with one.
    void UpdateDeleteActions();
    QList<int> SelectedRows() const;
    void SetStatusText(const QString &text);
    // Down in the search box moves to the list; Enter searches and leaves
    // the focus in the box, so the text can be changed at once.
    bool onSearchEditKeyPressed(QObject *watched, QEvent *event);
    void FocusListFromSearch();

    // MainWindow_Search.cpp
    void SetupSearch();

    // MainWindow_Editor.cpp
    void SetupEditor();
    QLineEdit *EditFor(int infoTypeIndex) const;
    ContactValues PanelValues() const;
    bool PanelIsEmpty() const;
    QString NotesText() const;
    void RememberShownValues(const ContactValues &stored);
    // Empties the panel for a new contact, without asking.
    void StartBlankContact();
    // Stores the panel into ActiveContactNo without reloading the list.
    // False when nothing was stored (an empty contact, a store error).
    bool SaveContact();
    // What became of typed edits before an action that replaces the panel.
    enum class EditsOutcome { None, Saved, Discarded, Cancelled };
    // Asks "Save the changes to this contact?" while the panel holds typed
    // edits: Yes saves, No restores the stored contact, Cancel keeps them.
    EditsOutcome ResolveContactEdits();
    // True when deleting these list rows would drop edits of a contact that
    // is not among them.
    bool DeletionDropsEdits(const QList<int> &deletedRows) const;
    // Ctrl+Z (and Redo's keys) in a text box with no typing of its own to
    // take back reach the book's Undo (and Redo).
    bool TextBoxHistoryKey(QObject *watched, QEvent *event);

    // MainWindow_Duplicates.cpp
    // Reloads the list after the duplicates window changed contacts,
    // selecting `contactNo`.
    void DuplicatesChanged(int contactNo);

    // MainWindow_Delete.cpp
    void DeleteRows(const QList<int> &rows, const QString &question);
    // "Delete Selected Contact?" with the contact's name, or the count and
    // the names of the first few.
    QString DeleteRowsQuestion(const QList<int> &rows) const;

    // MainWindow_Undo.cpp
    void TakeHistoryStep(bool undo);
    // The captions and states of Undo and Redo, from the history.
    void UpdateUndoActions();

    // MainWindow_Import.cpp
    void SetupImport();
    // `newReport` false adds the files to the report begun by the CSV
    // files of the same command line.
    void ImportVCardFiles(const QStringList &paths, bool newReport = true);
    void queueVCardFile(const QString &path);
    void StartImport();
    void ImportFinished();
    void SetImportRunning(bool running);
    void importCsvFile(const QString &path);
    void WaitForImport();

    // MainWindow_Report.cpp
    void SetupReport();
    // The count of the last import in the status bar; the report window,
    // when open, shows that import.
    void ShowImportOutcome();

    // MainWindow_Export.cpp
    void SetupExport();
    // Asks for a file and writes the listed contacts (or the whole book):
    // "VCF2.1", "VCF3.0", "VCF4.0", or "CSV" in the layout of m_csvFormat.
    // True when written.
    bool saveFile(const QString &formatName, Workspace::ExportScope scope = Workspace::ExportScope::Listed);
    QString CheckedVersionSelector() const;
    void ExportCsv(CsvFormat format);
    void ChooseVersion(QAction *item, const QString &version);

    // MainWindow_Server.cpp: the server book and its controller.
    void SetupServer();
    // "Linked to NAME on HOST" and the changes not sent, in the status bar.
    void ShowServerStatus();
    bool ServerBusy() const;
    // At exit: offers to send the changes not sent. False keeps the window.
    bool ServerCloseQuery(bool &unsent);
    void WaitForServerJob();

    std::unique_ptr<Ui::MainWindow> ui;
    QTimer *searchTimer = nullptr; // runs the search after a pause in typing
    ServerBook *m_serverBook = nullptr; // the linked server book and its running job
    ServerBookController *m_serverController = nullptr;
    Workspace m_workspace;
    ContactListModel *m_model = nullptr;
    QLabel *StatusPanel = nullptr;
    QLabel *ImportCountPanel = nullptr;
    QPushButton *ButtonReport = nullptr;
    ImportReportWindow *m_reportForm = nullptr; // made on first use, then kept
    DuplicatesWindow *m_duplicatesForm = nullptr; // made on first use, then kept
    QTimer *m_firstLoadDelay = nullptr;
    ImportThread *m_importer = nullptr; // the running import, if any
    QStringList m_commandLineFiles;
    QStringList m_pendingDrops; // files dropped while an import ran
    // A list load asked for while an import runs waits for its end: the
    // import owns the database connection until then: the contact to show.
    int m_loadWaitingContactNo = 0;
    // The row the next list load chooses when its contact is not listed.
    int m_nearRowAfterLoad = -1;
    CsvFormat m_csvFormat = CsvFormat::Default;
    QList<QPushButton *> m_letterButtons;
    LetterBar *letterBar = nullptr;
    GroupFilterBox *m_groupFilter = nullptr; // owned by the window
    QLineEdit *m_groupsEdit = nullptr; // the panel's groups, owned by the panel
    QAction *m_addToGroup = nullptr;
    QAction *m_removeFromGroup = nullptr;
    QAction *m_newGroup = nullptr;
    QAction *m_renameGroup = nullptr;
    QAction *m_deleteGroup = nullptr;
    ContactLinkControls *m_links = nullptr; // addresses, mail and web buttons
    ContactPhotoBox *m_photoBox = nullptr; // the photo and its menu
    KeptLinesBox *m_keptBox = nullptr; // owned by the panel
    // The user changed a field since the contact was loaded, saved or
    // started; Save being enabled says less (imports enable it too).
    bool m_contactEdited = false;
    // The stored values of the shown contact and the texts their boxes
    // showed: an untouched box saves its stored value unchanged.
    ContactValues m_loadedValues;
    ContactValues m_shownValues;
    bool m_selectItemAttached = true;
    bool m_skipCloseQuery = false;
    bool m_settingsReset = false; // Reset to Defaults removed settings.ini: nothing is written back

    bool m_closed = false;
    // The books left by other runs are offered once per run; while the
    // questions are open the command-line files wait.
    bool m_orphansOffered = false;
    bool m_offeringOrphans = false;
    int m_loadsQueued = 0; // list loads asked for that have not run yet

    // Online services and information windows (MainWindow_Online.cpp)
    void ConnectOnlineHandlers();
    QTimer *m_updateCheckDelay = nullptr;
    UpdateCheck *m_checker = nullptr; // a child: deleting it waits for the check
};
