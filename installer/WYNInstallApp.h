// The installer's application object: what the wizard chose, the install worker's flags
// and mailbox, the lists of what an install wrote, and the operations of an install that
// need no window. The pages, dialogs and the install sequence read and write these fields;
// every message the user should see is returned or posted, never shown from here.
//
// Threads: the worker (MyWYNThread) and the main thread share the flags and the mailbox
// below. A request is published by storing bRequest last (release) and answered by
// clearing it last (release), so the texts written before are seen by the other side.
#pragma once

#include "CopyEngine.h"
#include "FolderLock.h"
#include "InstallAppServices.h"
#include "InstallLock.h"
#include "InstalledFiles.h"
#include "LoadFileParams.h"
#include "RunRecord.h"
#include "WYNApplication.h"
#include "WYNProcess.h"
#include "WYNString.h"
#include "Zipage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class WYNMainFrame;
class WYNPicture;
struct WYNRect;

enum : int { kErrorTextSize = 2000, kFolderBufferSize = 260, kSizeUnitSize = 30 };

// String resources of the install's own messages (with a text of their own when a
// product's strings lack them).
enum : UINT { kDiskFullText = 160, kRemovingText = 161, kOneByteUnit = 162, kRegistryBusyText = 163 };

// nInstallError.
enum : int {
    kInstallOk = 0,
    kInstallCopyFailed = 1,
    kInstallExtractFailed = 2,
    kInstallRegistryFailed = 3,
    kInstallCancelled = 4,
};

// nRequestKind, and the answer that refuses a request.
enum : int { kRequestMessage = 0, kRequestDisc = 1, kRequestRefused = 2 };

// Wizard steps, and how RunWizard ends.
enum : int {
    kStepLanguage = 0,
    kStepWelcome = 1,
    kStepLicence = 2,
    kStepUserInfo = 3,
    kStepSetupType = 4,
    kStepCustom = 5,
    kStepInstall = 6,
    kStepComplete = 7,  // the completion page, shown by the install step
    kWizardInstall = kStepInstall,
    kWizardEnded = -1,
};
// Page results; kPageFailed: the page ended the run for a failure it has shown.
enum : int { kPageOk = 1, kPageCancel = 2, kPageBack = 14, kPageNext = 15, kPageFailed = -3 };

// Statuses the installer ends with (Quit): a user's cancel leaves nothing installed.
enum : int { kExitSuccess = 0, kExitCancelled = 1, kExitFailed = 2 };

// nSetupType.
enum : int { kSetupTypical = 0, kSetupCompact = 1, kSetupCustom = 2, kSetupFull = 3 };

// A folder whose programs run after the install, with the folder it went to (empty when it
// was not copied): a folder of temporary files is found where it really is.
struct RunAfterFolder {
    const Dossier* folder = nullptr;
    WYNString target;
};

// What the install's last step wrote, for an undo to take back: the uninstall log (empty:
// none written), told by its file so that an undo never takes back another writer's later
// log, and the folder the earlier log was moved into (empty: there was none), locked for as
// long as it is there so that no other writer takes it for a killed one's leftover.
struct UninstallLogUndo {
    UninstallLogUndo();
    std::string path;
    uint64_t device = 0, inode = 0, changed = 0;  // its file; changed: modified at, in ns
    KeptFiles kept;  // the earlier log it replaced
};

class WYNInstallApp : public WYNApplication, public InstallAppServices {
public:
    // What the registry script changed, in order: a key it made (no value name), or a value
    // it set, with what the value held before.
    using RegChange = RunRecord::KeyChange;
    // resourceBase: the language's resource files, relative to the folder holding the
    // bundle and without extension ("Setup.app/Contents/Resources/Setup files/Languages/
    // English/Setup").
    explicit WYNInstallApp(const char* resourceBase);
    ~WYNInstallApp() override;
    WYNInstallApp(const WYNInstallApp&) = delete;
    WYNInstallApp& operator=(const WYNInstallApp&) = delete;

    // ---- The application ----
    // The full-screen backdrop; true.
    bool InitWYNInstance() override;
    // The first idle call with a non-zero count runs the install and ends the process.
    bool OnIdle(int count) override;
    // The installer opens no documents and never lets the user quit in the middle.
    bool LoadFile(const WCHAR*, bool) override { return false; }
    bool CloseFile() override { return true; }
    bool CanClose() override { return false; }

    // Runs the install from the backdrop on; the status the process ends with.
    int RunInstallSequence();
    // After the wizard reached the install step: the shell command, the archive parts to
    // download, the installing dialog, the keys, the completion page and the Finder.
    int RunInstallStep();
    // What follows the wizard however it ended: the login item, the programs to run after,
    // the installed application, the settings file; answers status.
    int FinishRun(int status);
    // The write test of a destination page: true when folder can be written, which makes
    // it; the folders this made are noted so a run that does not install removes them.
    bool TestDestination(const WYNString& folder);
    // Removes the noted folders that are still empty, but, after an install that went
    // through, not the destination or the folders above it.
    void RemoveMadeFolders(bool installed);
    // Takes the machine's install lock (InstallLock) for the rest of the run, unless it is
    // held already: one install at a time. False with the box's text in error when another
    // run holds it or it cannot be had.
    bool LockInstall(WYNString* error);
    // Lets it go: the destination was not taken after all.
    void UnlockInstall() { m_installLock.Release(); }
    // Before the first download of a run: where from and how much (bytes; 0 unknown).
    void MessageInternet(const std::string& url, int64_t bytes);
    // The whole archive fetched into TemporaryFiles/Archives and opened: kExitSuccess, or
    // the status to end with (error set for a failure, empty for the user's cancel).
    int DownloadArchive(const std::string& url, WYNString* error);
    // Applies nLanguage, just chosen on the language page, to the resources and the size
    // units; back to previous when that language's set cannot be used (false then).
    bool SwitchLanguage(int previous);

    // ---- The sequence's pages and dialogs (InstallStep.cpp) ----
    // Each runs one page or dialog modally over the backdrop and answers its result; a test
    // derives to answer them as a user would.
    virtual int RunPage(int step);
    virtual int RunDownload(const char* url, const WCHAR* destination);
    virtual int RunInstalling();
    // The backdrop's gradient, painted and shown; then only copied again to the screen.
    void PaintBackdrop();
    void RepaintBackdrop();
    // Shows a message of the install (caption: the application name), above parent when
    // given, and writes it to stderr, so an unattended run says why it stopped.
    void ShowMessage(const WYNString& text, int style, WYNWnd* parent = nullptr);
    // The caption of the installer's messages.
    const char* AppName() const { return m_szAppName; }

    // ---- Install sequence steps without a window (InstallSequence.cpp) ----
    // Those that can fail return false (or a negative result) with the message the
    // sequence shows before it quits.
    // The run's private temporary folder, with TemporaryFiles and its Archives inside.
    bool PrepareTemporaryFolders(WYNString* error);
    // The archive of the data folder, else its copy beside the installer: 0 opened; 1 not
    // available here, url (from "archiveurl.ini") then says where to download it; -1 none.
    int OpenArchive(std::string& url, WYNString* error);
    // After the download into TemporaryFiles/Archives: copied into the data folder (or
    // used where it lies when that fails) and opened.
    bool OpenDownloadedArchive(WYNString* error);
    bool ExtractInstallerFiles(WYNString* error);
    // Says on standard error why an extraction into folder failed (ExtractFolder's result),
    // which the message box's short text does not.
    void SayExtractionFailed(int result, const WYNString& folder) const;
    // Whether the installer may write its settings; false with the box's text, or with none
    // when a stop came while another program held them.
    bool CheckRegistry(WYNString* error);
    void BindPlugins();
    bool LoadConfiguration(WYNString* error);
    // Multi-disc products run from a copy of the installer: 0 not needed, 1 the copy was
    // started (quit now: Quit waits for the copy and ends with its status), 2 a stop signal
    // came first (the partial copy is removed), -1 failed.
    int RelaunchFromTemporaryCopy(WYNString* error);
    void TakeConfigurationTexts();
    // Drops from the configuration's language mask the languages without resource files,
    // then goes back to nLanguage's folder.
    void PruneLanguages();
    // 1 go on with strDestination; 0 quit (with a message when error was set).
    int ChooseDestination(WYNString* error);
    // Before the wizard: the install source, the user's name, values an earlier install
    // left in the registry (when the product asks), and a first install size.
    void PrepareWizardFields();
    // The size unit names (string resources 114 to 117) into szSizeUnits.
    void InitSup();
    // The archive parts the chosen components need, told to the archive reader: 1 with
    // the URL of the first one that must be downloaded, 0 when all are at hand.
    int FindPartsToDownload(std::string& url);
    // Starts the installed application; false with the message when it does not start.
    bool LaunchInstalledApplication(WYNString* error);
    // Deletes the Application Support settings file of the product after a successful
    // install outside update mode.
    void RemoveSetupIni(bool success);

    // ---- Billboards and the left picture (PreInstall.cpp) ----
    // Unpacks the billboard groups of the language into the Jpegs folder and reads the
    // left picture from it; 1.
    int PreInstall();
    // Called as the install begins and at every 8 MB it copies. The unpacked billboards
    // are not shown as a slide show, so there is nothing to draw.
    void DrawNextBillBoard() {}

    // ---- Wizard steps (WizardSteps.cpp) ----
    // Runs the wizard's pages from the first step: runPage(step) shows the page of a step
    // and answers its result (15 or 1 next, 14 back, anything else ends the wizard);
    // switched-off pages are passed over, and afterStep runs after every step, shown or not.
    // kWizardInstall when the install step is reached, kWizardEnded when a page ended it.
    int RunWizard(const std::function<int(int step)>& runPage, const std::function<void()>& afterStep);
    // The install step copies files (and runs the command, the downloads and the worker).
    bool WillCopyFiles() const;

    // ---- Registry script (RegistryScript.cpp) ----
    // Replaces every <NAME> of in. False when the result does not fit 259 units, or, for a
    // key path, when a value put in holds a '\' (it would add keys to the path).
    bool FormatRegString(WYNString& out, const WCHAR* in, bool keyPath = false) const;
    // Writes the registry script, all of it or nothing: 1, or 0 when a key or value
    // failed or the keys could not be saved (errno ENOSPC: the disk is full; EWOULDBLOCK:
    // another program kept the registry file). textBytes, when given, gets the size of the
    // registry file's new text, the room its saving needs.
    int InstallRegKeys(int64_t* textBytes = nullptr);
    // What a box says when the run's record could not be written (errno the cause).
    static WYNString RecordFailureText(const char16_t* what);
    // What a box says when InstallRegKeys failed, by the errno it left.
    static WYNString RegistryFailureText(int cause);
    // Undoes what InstallRegKeys wrote: its values get back what they held before (those
    // another writer changed since are left), and the keys it made go once empty. False
    // when the registry file could not be changed or a value could not be given back.
    bool RemoveRegKeys();
    // The same for changes of the registry file base (null: the machine's), newest last; a
    // stop ends the wait for the file with kYieldToStop. 0, or an errno value; textBytes,
    // when given, gets the size of the text that found no room.
    static int UndoRegChanges(const std::vector<RegChange>& changes, const WCHAR* base, FolderLock::Stops stops,
                              int64_t* textBytes = nullptr);
    // Moves the item at a simulated path (a link not followed) aside into kept, for the run
    // to give back or remove. Nothing when there is none, or a folder, which no file of the
    // run's replaces. False, errno saying why, when it could not be moved.
    static bool KeepAside(const std::string& path, KeptFiles& kept);
    // Sets right the runs a kill or a failed undo left unfinished, from their records
    // (RunRecord.h), oldest first: before PrepareInstall, under the install lock. A record
    // that cannot be used is set aside for the user, and said on standard error. 0; else
    // ECANCELED when a stop cut it short, or, with why, the errno of the registry that
    // could not be set right yet (EWOULDBLOCK: another program holds it; ENOSPC: no room):
    // the record stays for the next install.
    int SetKilledRunsRight(WYNString& why);
    // One record's part of it; finished: the run passed its point of no cancel, or a later
    // one over its destination did. heldLogFolders: the log folders another writer held in
    // this recovery, which are not waited for again.
    int SetKilledRunRight(const RunRecord::Read& read, bool finished, std::vector<std::string>& heldLogFolders,
                          WYNString& why);
    // A killed run's uninstall log, as the recovery finds it.
    struct KilledRunsLog {
        std::string path;  // empty: no folder of it is at hand (away, made a link, or none)
        FolderLock lock;   // the log folder's, held from its scratch files to the log's part
    };
    // Finds the log, takes its folder's lock (but for one in heldLogFolders, where another
    // writer is, which it adds to) and removes its scratch files: what they hold is the first
    // room the rest of the setting right needs. False when stopped.
    static bool OpenKilledRunsLog(const RunRecord::Read& read, KilledRunsLog& log,
                                  std::vector<std::string>& heldLogFolders);
    // Its uninstall log's part, under that lock: the earlier log back (or the run's own gone
    // where none stood), unless the run was finished. False when stopped; left tells that
    // something stays for the next install (the log's folder is not at hand or not had, or
    // a file stays).
    static bool SetKilledRunsLogRight(const RunRecord::Read& read, bool finished, KilledRunsLog& log, bool& left);
    // A finished run's last word on its destination: what older records still keep there
    // is the earlier install's no more, and goes as a finished run's does.
    void EndOlderRecords() const;
    // Pre-fills the company, the user name and the destination from an earlier install.
    void RetrieveCurrentRegKeyValues();

    // ---- Install worker (InstallWorker.cpp) ----
    // Runs on the worker thread; ends with bInstallDone set.
    void install(CopyProgressProc progress, CopyNameProc name);
    // After a cancelled install: removes the uninstall log, keys and files this run wrote
    // (an earlier install's log comes back as it was) and the folders left empty by that,
    // so nothing of it stays (nor enters the uninstall log). Run once per install: keys it
    // could not take back (another program held the registry past the wait) stay listed in
    // aRegChanges, and are said to stay.
    void UndoInstall();
    // Main thread: hands a served request's answer back to the worker.
    void AnswerRequest(int answer);

    // ---- Uninstall log and quitting (UninstallLog.cpp) ----
    // Writes (merging with an earlier one) the destination's uninstall log; false when it
    // could not be written. Nothing is written when no worker ran or there is no destination.
    bool CreateUninstallLog();
    // The install's last step, outside update mode: the log written now, so that a run
    // never goes through without it. False (errno ENOSPC for a full disk) when it could
    // not be written; textBytes, when given, then gets the size of its text. The earlier
    // log it replaced is kept aside, for an undo, until FinishUninstallLog.
    bool WriteUninstallLog(int64_t* textBytes = nullptr);
    // The install is over and no undo follows: the earlier log kept aside goes.
    void FinishUninstallLog();
    // At the install's start: what a log writer killed before it was done left in the
    // destination, so the earlier log stands as it should even when this run is cancelled.
    void ClearUninstallLogLeftovers();
    // Once per process: the uninstall log (outside update mode), closing the archive, and,
    // unless deferred, removing the temporary files.
    void BeforeQuit(bool removeTemporaryFiles = true);
    // Ends the process with status (0 success, 1 the user's cancel, else a failure), or 3
    // once the run was ended for want of an answer.
    [[noreturn]] void Quit(int status);
    // A run that a stop signal, or a failure of the run itself (its display went away),
    // ended says on standard error what stopped it and what became of the install, by the
    // program's own status (before RunWatch::ExitStatus; a cancel the run's failure made is
    // said as that failure); a relaunched copy says it itself.
    void SayWhyStopped(int status) const;
    // The same for a program that has no application object (yet).
    static void SayStopped(const char* program, int status);
    // Main thread, whenever the event loop would wait once a run is ending because nothing
    // can answer it any more, a stop signal came or the display went away: it ends as the
    // user's cancel would. An install or download under way stops, is undone in its dialog,
    // and the run ends after it; at any other time every page and box closes, so nothing of
    // the product is written before the install.
    void CancelRun();

    // ---- Post-install actions (PostInstall.cpp) ----
    // Runs the product's shell command, in the simulated root, its placeholders handed over
    // as environment variables whatever the paths hold. True when there was none or it
    // ended with status 0; otherwise false with the reason in error.
    bool ExecuteCommand(WYNString* error);
    int CreateStartupShortCut();
    void LaunchOtherExes();

    // ---- Install size (InstallSize.cpp) ----
    void PrepareInstall();
    int64_t CalcInstallSize(InstallType* type, WYNArray<Zipinfo*>* parts);
    int64_t CalcGroupsSize(Groupe* group, WYNArray<Zipinfo*>* parts);
    void CalcTotalInstallSize();
    // The configuration's first setup type named "Custom"; null when there is none.
    InstallType* CustomType() const;
    // Whether a group of a setup type is installed: the custom type's groups by the ticks
    // of the custom setup page, every other type's by the configuration's own flags.
    bool IsGroupChosen(const InstallType* type, const Groupe* group) const;
    // The free space of the volume that will hold path (the nearest existing folder on
    // it): as text (UTF-8, textSize bytes) and bytes, and the bytes of the blocks it is
    // counted in. 0 when nothing could be measured.
    int GetFreeSpaceFromPath(const WCHAR* path, char* text, size_t textSize, double* bytes,
                             double* blockSize = nullptr);

    // ---- Fields ----
    InstalledFiles aInstalledFolders;  // target of every installed configuration folder
    std::vector<RunAfterFolder> aRunAfter;
    WYNPicture* pLeftPicture = nullptr;
    int nLanguage = 0;
    WYNRect* pPageRect = nullptr;
    int nScreenWidth = 0;
    int nScreenHeight = 0;
    int nTopMargin = 0;
    int64_t nInstallSize = 0;
    WYNString strLongAppName;
    WYNString strAppsFolder;
    WYNString strDestination;
    WYNString strFolderName;
    WYNString strExeName;
    WYNString strKeyRegName;
    WYNString strInstallSource;
    std::atomic<int> bInstallDone{0};
    std::atomic<int> bDownloadDone{0};
    std::atomic<bool> bCancel{false};
    std::atomic<bool> bPause{false};
    std::atomic<int> nInstallError{0};
    std::atomic<int> nDownloadError{0};
    int nSetupType = kSetupTypical;
    int bLaunchApp = 0;
    int bLoginItem = 0;
    int bRunOthers = 0;
    WYNString strUserName;
    WYNString strCompany;
    WYNString strRegFile;
    char szSizeUnits[4][kSizeUnitSize] = {};
    Zipage archive;
    WYNString strTempFiles;
    WCHAR szErrorText[kErrorTextSize] = {};
    WCHAR szMyDocumentsFolder[kFolderBufferSize] = {};
    WCHAR szMyPicturesFolder[kFolderBufferSize] = {};
    LoadFileParams config;
    int nCurrentDisc = 1;
    // The worker's mailbox.
    WYNString strRequestText;
    WYNString strRequestCaption;
    WYNString strRequestDisc;
    // The folder a disc request looks for, relative to the disc's root (UTF-8).
    std::string strRequestFolder;
    int nRequestStyle = 0;
    int nRequestAnswer = 0;
    int nRequestKind = 0;
    std::atomic<int> bRequest{0};
    InstallType* pInstallType = nullptr;
    // The custom setup page's ticks. A group may belong to several setup types, so the
    // ticks are kept here rather than in its selected flag, where they would change what
    // the other types install; a group not ticked or unticked yet goes by its flag.
    std::map<const Groupe*, int> aCustomTicks;
    int bInternetMessageShown = 0;
    int nFoundVersion = 0;
    WYNMainFrame* pMainFrame = nullptr;
    InstalledFiles aUninstallKeys;  // formatted key paths written and not kept at uninstall
    std::vector<RegChange> aRegChanges;
    HMODULE hTarvik = nullptr;
    HMODULE hSellun = nullptr;
    WYNString strTempPath;
    WYNString strInstallFiles;
    WYNString strVersion;

    // The worker ran in this process, so the uninstall log has something to record.
    std::atomic<bool> bWorkerRan{false};
    // A temporary folder made for this run only (removed at quit); empty when none.
    WYNString strRunTempFolder;
    // Folders the destination pages' write test made, parents before their children.
    std::vector<std::string> aMadeFolders;

private:
    // Registry helpers.
    const WCHAR* RegistryBase() const;
    // The folder of the registry file, a simulated path.
    WYNString RegistryFolder() const;
    // The product's own registry file, when the product starts it afresh, goes aside with
    // the files the run replaced (kept says whether one stood). False, errno saying why, when
    // it could not be moved.
    bool KeepRegistryFileAside(bool& kept);
    // made, when given, gets each key the path made.
    bool OpenKeyPath(const char* keyPath, bool create, int64_t* key, char* formatted,
                     std::vector<RegChange>* made = nullptr) const;
    // The log's path, empty when there is nothing to log; false when the destination
    // cannot be told.
    bool UninstallLogPath(std::string& path) const;
    // The log's text: the earlier log at path merged with this install's entries; false
    // when the earlier log cannot be read.
    bool ComposeUninstallLog(const std::string& path, std::string& text) const;
    // Writes the log (none when there is nothing to log) under its folder's lock; keep: the
    // earlier log is kept aside for an undo.
    bool PutUninstallLog(bool keep, int64_t* textBytes);
    // Standard error, when the log could not be written at quit.
    void SayNoUninstallLog();
    // Undoes the install's last step: the destination gets back the log it held before, or
    // none. False when that could not be done.
    bool UndoUninstallLog();
    // The registry script's keys and values, each change recorded, and the key paths an
    // uninstaller removes; false at the first that failed.
    bool WriteRegKeys(std::vector<RegChange>& changes, std::vector<std::string>& uninstallKeys);
    // Adds what the changes undo to the run's record; false, with errno, when it could not.
    bool RecordRegChanges(const std::vector<RegChange>& changes) const;

    // Worker helpers.
    std::vector<Dossier*> CollectFolders() const;
    bool TargetOf(const Dossier* folder, WYNString& target) const;
    int InstallFolder(const Dossier* folder, const WYNString& target, CopyProgressProc progress,
                      CopyNameProc name);
    // Waits for the archived folders still being written; false, with the failure reported
    // for the folder that failed, when one did.
    bool FinishExtraction();
    int AskForDisc(const Dossier* folder, const WYNString& source, const WYNString& target);
    int PostRequest(int kind, int style, const WYNString& text);
    bool WaitWhilePaused() const;
    void Fail(int error, const WYNString& text);
    // Fails for a write the volume of target had no room for: the disk-full message, with
    // what is missing for the rest of the install, or, given stepBytes, for a file of that
    // size written whole beside the one it replaces.
    void FailForRoom(int error, const WYNString& target, int64_t stepBytes = -1);
    // The disk-full text FailForRoom shows.
    WYNString RoomText(const WYNString& target, int64_t stepBytes = -1);

    void RemoveTemporaryFiles();
    // In the relaunched copy of a multi-disc install, at quit: starts the product's cleaner
    // when it ships one, and removes the folder the copy runs from.
    void RemoveTemporaryCopy();

    // The install step's copy: the shell command, the parts to download and the worker in
    // its dialog; kExitSuccess, or the status the run ends with.
    int CopyProduct();
    // A run that copies no files: its keys, under the install lock and with its record, as a
    // copying run writes them. 0, or the run's status when it ends here.
    int WriteKeysAlone();
    // The box of a failed install, once it is undone: the worker's reason, and what became
    // of the keys when it had written them.
    WYNString UndoneFailureText() const;

    InstallLock m_installLock;  // held from the destination's confirmation to Quit

    // The relaunched copy the run went on in.
    PROCESS_INFORMATION m_copy{};
    bool m_copyLaunched = false;
    WYNString m_copyFolder;  // the run folder it lives in

    std::atomic<bool> m_beforeQuitDone{false};
    std::atomic<bool> m_uninstallLogWritten{false};  // by the install's last step
    UninstallLogUndo m_uninstallLogUndo;  // what that step wrote
    std::atomic<bool> m_keysTakenBack{false};  // an undo removed keys the install had written
    // The product's registry file the keys started afresh in went aside with the replaced
    // files: it comes back with them, keys and all, so its keys need no undo of their own.
    bool m_regFileKept = false;
    // An undo left files the install replaced aside (their folder became a link or went):
    // the next install puts them back.
    std::atomic<bool> m_filesLeftAside{false};
    // A finished install could not remove some of the files it replaced: its record stays,
    // and the next install removes them.
    std::atomic<bool> m_replacedLeft{false};
    std::atomic<bool> m_uninstallLogFailed{false};   // at quit: the run does not end 0
    std::atomic<bool> m_temporaryFilesRemoved{false};
};

// 1 with the first placeholder name of text (after its first '<', up to '>' or the end)
// in name (at most size bytes with the terminator) when it may be read back from the
// registry; 0 otherwise, with name untouched when the text has no '<'.
int IsDynamicRegValue(char* name, size_t size, const char* text);
// The registry root of a root name: 0, 2, 1, 3, 4, 5 in the order of the names; 0 when
// the name is none of them.
int StringToKeyBase(const char* rootName);
