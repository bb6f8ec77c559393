#pragma once

#include "core/Workspace.h"
#include "core/carddav/CardDavClient.h"
#include "core/carddav/DavConnection.h"
#include "core/carddav/SyncMerge.h"
#include "core/carddav/SyncOutcome.h"
#include "core/csv/CsvWriter.h"
#include "core/editor/ContactPhoto.h"
#include "gui/TDavWorker.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class DavCertificateError;
class ContactListModel;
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
class TChecker;
class TVCFConvertor;
class TImportReportForm;
class TFindDuplicatesForm;

namespace Ui {
class TAppForm;
}

// The main window. It owns the run's Workspace; its handlers ask the user,
// call the workspace and show the outcome. The class is split over several
// files by concern (TAppForm_*.cpp).
class TAppForm : public QMainWindow {
    Q_OBJECT
public:
    // `commandLineFiles` are imported once after the first load: CSV files
    // first, then every vCard file in one import.
    explicit TAppForm(
        const WorkspaceOptions &options, const QStringList &commandLineFiles = {}, QWidget *parent = nullptr);
    ~TAppForm() override;

    // The program's window as the user starts it: `arguments` are the
    // process arguments, program name first; the files among them are
    // imported. The window is shown.
    static std::unique_ptr<TAppForm> Open(const QStringList &arguments, const WorkspaceOptions &options);

    Workspace &workspace() { return m_workspace; }

    bool ImportRunning() const;
    // Nothing is pending: the start's timers have run, no import runs and
    // no list load waits. Scripted runs wait for this between commands.
    bool Idle() const;

    // Starts a new copy of the program for a restart; tests replace it
    // (an empty launcher restores the real one).
    using RestartLauncher = std::function<void()>;
    static void SetRestartLauncher(RestartLauncher launcher);

public Q_SLOTS:
    // Lifecycle (TAppForm.cpp)
    void TimerLoadTimer();
    void Clear1Click();
    void ResettoDefaults1Click();
    void Exit1Click();

    // The contact list (TAppForm_List.cpp)
    void LoadContacts(int bookNo, int contactNo);
    void RefreshDatabase();
    void FullName1Click();
    void LastName1Click();
    // The search box (TAppForm_Search.cpp)
    void SearchBox1Change(const QString &text);
    void SearchBox1InvokeSearch();
    void SearchModeClick(SearchMode mode);
    void SearchAsYouTypeClick(bool checked);
    void SelectAll1Click();
    void SelectAll2Click();
    // Another address book chosen: the panel's contact is not in it.
    void ComboBox1Change(int index);

    // Deletions (TAppForm_Delete.cpp)
    void Delete1Click();
    void Delete2Click();
    void DeleteDuplicates1Click();
    void DeleteDuplicates2Click();

    // Finding and merging duplicates (TAppForm_Duplicates.cpp)
    void FindDuplicates1Click();
    void FindDuplicates2Click();
    // Undo and Redo (TAppForm_Undo.cpp)
    void Undo1Click();
    void Redo1Click();

    // The details panel (TAppForm_Editor.cpp)
    void LoadContactDetails();
    void DoModifiedContact();
    void ButtonSaveClick();
    void ButtonNewClick();
    void New1Click();
    void ButtonDeleteClick();
    // Save and Delete as the panel allows: Save after an edit, Delete with
    // a stored contact.
    void EnabledYap();
    void DisabledYap();
    void ButtonEditAdr1Click();
    void ButtonEditAdr2Click();

    // Imports (TAppForm_Import.cpp)
    void LoadvCards1Click();
    void ButtonLoadClick();
    void TimerParamTimer();
    // The report of the last import (TAppForm_Report.cpp)
    void ImportReport1Click();

    // Exports (TAppForm_Export.cpp)
    void Export1Click();
    void vCard21Click();
    void vCard30Click();
    void vCard40Click();
    void DefaultCSVFormat1Click();
    void ExcelCSVFormat1Click();
    void GoogleCSVFormat1Click();
    void OutlookCSVFormat1Click();
    void YahooCSVFormat1Click();

    // The contact photo (TAppForm_Photo.cpp)
    void ClearImage1Click();
    void LoadImage1Click();
    void SaveImage1Click();

    // Online services and information windows (TAppForm_Online.cpp)
    void Language1Click();
    void SendFeedback1Click();
    void About1Click();
    void Help2Click();
    void UpdateNotifications1Click();
    void TimerCheckerTimer();

    // Server address books (TAppForm_Server.cpp)
    void OpenServerBook1Click();
    void SyncWithServer1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // TAppForm.cpp
    void FormCreate(const WorkspaceOptions &options);
    void ApplySettings();
    bool FormCloseQuery();
    void FormClose();
    // Before a restart ends this run: offers the typed edits and then the
    // contacts for saving, as closing does. False stops the restart.
    bool RestartQuery();

    // TAppForm_Recovery.cpp
    // Offers back, newest first, the books that runs which did not end
    // normally left behind; runs once, after the first load.
    void OfferOrphanBooks();
    // The restore question for one left book: mrYes, mrNo or mrCancel.
    int AskRestoreBook(const OrphanBooks::Book &book);

    // TAppForm_Layout.cpp
    void SetupWindow();
    // The letter bar's keys and the Tab order.
    void SetupKeyboard();
    // The size, place and list width of the last run, or on the first
    // start a size that shows the whole panel.
    void ApplyWindowPlacement();
    void RememberWindowPlacement();
    void ConnectHandlers();
    void TranslateCaptions();
    void FormResize();
    int SplitTotal() const;
    void Splitter2AfterResize();

    // TAppForm_List.cpp
    void SetupList();
    // After the load, `showContactNo` is selected; when it is not listed,
    // the row at `nearRow` (or the last one), unless nearRow is negative.
    void LoaderStep(int showContactNo, int nearRow = -1);
    void MyThreadTerminate(const QString &error);
    void LetterButtonClick(QPushButton *button);

    // TAppForm_Groups.cpp
    void SetupGroupFilter();
    void SetupGroupActions();
    // The panel's row of groups, above the kept lines.
    void SetupGroupPanel();
    void ShowContactGroups(const QString &keptLines);
    void AddToGroup1Click();
    void RemoveFromGroup1Click();
    void NewGroup1Click();
    void RenameGroup1Click();
    void DeleteGroup1Click();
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
    void GroupFilterChange(const QString &name);

    void DugmeFontDegistir(const QString &harf, QPushButton *dugme);
    void KisiSayisiGoster();
    void ListView1SelectItem();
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
    bool SearchBox1KeyDown(QObject *watched, QEvent *event);
    void FocusListFromSearch();

    // TAppForm_Search.cpp
    void SetupSearch();

    // TAppForm_Editor.cpp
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
    void EditAddress(bool work);
    void SetStoredAddress(bool work, const QString &stored);
    void ShowSendButton(QLineEdit *edit, QWidget *button);
    void Edit14Change();
    void Edit15Change();
    void OpenContactLink(const QString &address);
    bool AddressKeyDown(QObject *watched, QEvent *event);
    // Ctrl+Z (and Redo's keys) in a text box with no typing of its own to
    // take back reach the book's Undo (and Redo).
    bool TextBoxHistoryKey(QObject *watched, QEvent *event);

    // TAppForm_Duplicates.cpp
    // Reloads the list after the duplicates window changed contacts,
    // selecting `contactNo`.
    void DuplicatesChanged(int contactNo);

    // TAppForm_Delete.cpp
    void DeleteRows(const QList<int> &rows, const QString &question);
    // "Delete Selected Contact?" with the contact's name, or the count and
    // the names of the first few.
    QString DeleteRowsQuestion(const QList<int> &rows) const;

    // TAppForm_Undo.cpp
    void TakeHistoryStep(bool undo);
    // The captions and states of Undo and Redo, from the history.
    void UpdateUndoActions();

    // TAppForm_Import.cpp
    void SetupImport();
    // `newReport` false adds the files to the report begun by the CSV
    // files of the same command line.
    void ImportVCardFiles(const QStringList &paths, bool newReport = true);
    void VCFEkle(const QString &path);
    void StartImport();
    void ImportFinished();
    void SetImportRunning(bool running);
    void CSVYukle(const QString &path);
    void WaitForImport();

    // TAppForm_Report.cpp
    void SetupReport();
    // The count of the last import in the status bar; the report window,
    // when open, shows that import.
    void ShowImportOutcome();

    // TAppForm_Export.cpp
    void SetupExport();
    // Asks for a file and writes the listed contacts (or the whole book):
    // "VCF2.1", "VCF3.0", "VCF4.0", or "CSV" in the layout of m_csvFormat.
    // True when written.
    bool DosyaKaydet(const QString &hangiFormat, Workspace::ExportScope scope = Workspace::ExportScope::Listed);
    QString CheckedVersionSelector() const;
    void ExportCsv(CsvFormat format);
    void ChooseVersion(QAction *item, const QString &version);

    // TAppForm_Server.cpp
    void SetupServer();
    // "Linked to NAME on HOST" and the changes not sent, in the status bar.
    void ShowServerStatus();
    bool ServerBusy() const { return m_davWorker != nullptr; }
    // Asks this run's password (and, for plain http to another machine,
    // leave) when needed. False when the user declined.
    bool PrepareServerAccess(const QUrl &address, const QString &user);
    // The connection's options for the address: this run's password, and
    // the key of a certificate the user trusted for its host.
    DavConnection::Options ServerOptions(
        const QUrl &address, const QString &user, const std::atomic<bool> *cancel) const;
    // Discovers and downloads the book at the address and links it.
    void StartOpen(const QUrl &address, const QString &user);
    // Asks whether to trust a certificate that failed the check; Yes keeps
    // the trust for its host (and returns true).
    bool TrustCertificate(const DavCertificateError &refused);
    // Runs the job in a worker; `done` runs on this thread after it.
    void RunServerJob(TDavWorker::Job job, std::function<void()> done);
    // Starts a sync; `after(complete)` runs when it has ended.
    void StartSync(std::function<void(bool)> after = {});
    void SyncFinished(const SyncOutcome &outcome);
    // The last sync's summary beside the link, and its report window.
    void ShowSyncSummary(const QString &bookName, const SyncOutcome &outcome);
    void LastSyncReport1Click();
    SyncMerge::Resolution AskConflict(const QString &contactName, const SyncMerge::Conflict &conflict);
    SyncMerge::DeletionChoice AskDeletions(
        int hereDeletions, int hereContacts, int serverDeletions, int serverContacts);
    int ChooseServerBook(const std::vector<CardDavClient::AddressBook> &books);
    // At exit: offers to send the changes not sent. False keeps the window.
    bool ServerCloseQuery(bool &unsent);
    void WaitForServerJob();

    // TAppForm_Photo.cpp
    void SetupPhoto();
    void ShowPhoto(const ContactPhoto &photo);
    bool Image1MouseDown(QObject *watched, QEvent *event);

    std::unique_ptr<Ui::TAppForm> ui;
    QTimer *searchTimer = nullptr; // runs the search after a pause in typing
    QAction *OpenServerBook1 = nullptr;
    QAction *SyncWithServer1 = nullptr;
    QLabel *ServerPanel = nullptr;
    QPushButton *ButtonServerCancel = nullptr;
    QAction *LastSyncReport1 = nullptr;
    QLabel *SyncSummaryPanel = nullptr;
    QPushButton *ButtonSyncDetails = nullptr;
    QString m_lastSyncReport; // the text of the last sync's report
    TDavWorker *m_davWorker = nullptr; // the running server job, if any
    QString m_davPassword; // this run's server password: never written
    QString m_davPasswordFor; // the address and user it belongs to
    bool m_davPlainAllowed = false; // plain http to another machine, once asked
    Workspace m_workspace;
    ContactListModel *m_model = nullptr;
    QLabel *StatusPanel = nullptr;
    QLabel *ImportCountPanel = nullptr;
    QPushButton *ButtonReport = nullptr;
    TImportReportForm *m_reportForm = nullptr; // made on first use, then kept
    TFindDuplicatesForm *m_duplicatesForm = nullptr; // made on first use, then kept
    QTimer *TimerLoad = nullptr;
    QTimer *TimerParam = nullptr;
    TVCFConvertor *m_importer = nullptr; // the running import, if any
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
    QString m_storedAddress; // the kept ";"-joined home address
    QString m_storedAddressWork; // the kept ";"-joined work address
    ContactPhoto m_photo; // the photo of the contact being edited
    KeptLinesBox *m_keptBox = nullptr; // owned by the panel
    // The user changed a field since the contact was loaded, saved or
    // started; Save being enabled says less (imports enable it too).
    bool m_contactEdited = false;
    // The stored values of the shown contact and the texts their boxes
    // showed: an untouched box saves its stored value unchanged.
    ContactValues m_loadedValues;
    ContactValues m_shownValues;
    QImage m_placeholder;
    bool m_selectItemAttached = true;
    bool m_skipCloseQuery = false;
    bool m_settingsReset = false; // Reset to Defaults removed settings.ini: nothing is written back

    bool m_closed = false;
    // The books left by other runs are offered once per run; while the
    // questions are open the command-line files wait.
    bool m_orphansOffered = false;
    bool m_offeringOrphans = false;
    int m_loadsQueued = 0; // list loads asked for that have not run yet

    // Online services and information windows (TAppForm_Online.cpp)
    void ConnectOnlineHandlers();
    QTimer *TimerChecker = nullptr;
    TChecker *m_checker = nullptr; // a child: deleting it waits for the check
};
