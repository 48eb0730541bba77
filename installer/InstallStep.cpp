// The install step of the wizard and what follows the wizard: the shell command, the
// downloads, the worker in its dialog, the keys, the completion page, the Finder, then the
// actions the user chose on the completion page.
#include "WYNInstallApp.h"

#include "DestinationCheck.h"
#include "InstallDesktop.h"
#include "InstallFolders.h"
#include "InstallText.h"
#include "InstallerGlobals.h"
#include "Posix.h"
#include "RunWatch.h"
#include "UrlAccess.h"
#include "WYNDialogDownload.h"
#include "WYNDialogInstalling.h"
#include "WizardPages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The failure's box, when the undo left files the install replaced aside. It names no
// cause: a folder moved, become a link or gone, or a volume mounted over it all leave one.
const char16_t kFilesLeftAside[] = u" Some of the files it replaced could not be put back: the next installation "
                                   u"puts them back.";

// What the server says a download will bring; 0 when it does not say.
int64_t RemoteSize(const std::string& url)
{
    URLReference ref = nullptr;
    if (URLNewReference(url.c_str(), &ref) != noErr)
        return 0;
    SInt64 size = 0;
    const bool known = URLGetResourceSize(ref, &size) == noErr;
    URLDisposeReference(ref);
    return known ? size : 0;
}

// The archive parts the chosen components need and the data folder lacks, as the
// download of every part will fetch them.
int64_t PartsDownloadSize(const LoadFileParams& config)
{
    int64_t total = 0;
    for (int k = 1; k < config.parts.GetSize(); ++k) {
        const Zipinfo* part = config.parts[k];
        const std::string local = strAppFolderPath.ToString() + "/archive" + std::to_string(k) + ".zwyn";
        struct stat st;
        if (part->shipped || !part->needed || macsim::stat(local.c_str(), &st) == 0)
            continue;
        total += RemoteSize(part->url.c_str());
    }
    return total;
}

// What stopped the run, when something did, and what became of the install.
void SayOutcome(const char* program, const char* outcome)
{
    const std::string reason = macsim::RunWatch::StopReason();
    if (!reason.empty())
        std::fprintf(stderr, "%s: %s: %s\n", program, reason.c_str(), outcome);
}

// The worker's own text of a failure; a product whose strings lack it still says something.
WYNString FailureText(const WCHAR* text)
{
    return *text ? WYNString(text) : WYNString(u"The installation failed.");
}

}  // namespace

int WYNInstallApp::RunPage(int step) { return RunWizardPage(*this, step); }

int WYNInstallApp::RunDownload(const char* url, const WCHAR* destination)
{
    WYNDialogDownload dialog(nullptr, url, destination);
    return dialog.DoModal(int(0x80000000), 0x10000);
}

int WYNInstallApp::RunInstalling()
{
    WYNDialogInstalling dialog(nullptr);
    return dialog.DoModal(int(0x80000000), 0x10000);
}

void WYNInstallApp::MessageInternet(const std::string& url, int64_t bytes)
{
    if (bInternetMessageShown)
        return;
    bInternetMessageShown = 1;
    char site[400] = "";
    GetSiteFromUrl(url.c_str(), site, sizeof site);
    // A name and password in the URL are nobody's business on the screen.
    const char* host = std::strrchr(site, '@') ? std::strrchr(site, '@') + 1 : site;
    if (!szSizeUnits[0][0])
        InitSup();
    const WYNString size = bytes > 0 ? FormatSizeText(*this, double(bytes)) : WYNString(u"?");
    WYNString text;
    text.Format(127, static_cast<const WCHAR*>(WYNString(host)), static_cast<const WCHAR*>(size));
    ShowMessage(text, 0x80001);
}

int WYNInstallApp::DownloadArchive(const std::string& url, WYNString* error)
{
    MessageInternet(url, RemoteSize(url));
    const WYNString target = strTempFiles + u"/Archives/archive.zwyn";
    if (RunDownload(url.c_str(), target) != 1) {
        if (nDownloadError.load() != WYNDialogDownload::kDownloadFailed)
            return kExitCancelled;
        *error = FailureText(szErrorText);
        return kExitFailed;
    }
    RepaintBackdrop();
    return OpenDownloadedArchive(error) ? kExitSuccess : kExitFailed;
}

int WYNInstallApp::RunInstallStep()
{
    if (WillCopyFiles()) {
        if (const int status = CopyProduct())
            return status;
    } else if (config.userInfoPage) {
        if (const int status = WriteKeysAlone())
            return status;
    }
    if (RunPage(kStepComplete) == kPageMissing) {
        ShowMessage(u"This installer cannot show the setup complete page; the product was installed.", 0x10001);
        return kExitFailed;
    }
    FSRef destination;
    const std::string folder = strDestination.ToString();
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &destination, nullptr) == noErr)
        FinderLaunch(1, &destination);
    return kExitSuccess;
}

int WYNInstallApp::WriteKeysAlone()
{
    WYNString error;
    if (!LockInstall(&error)) {
        if (error.IsEmpty())
            return kExitCancelled;
        ShowMessage(error, 0x10001);
        return kExitFailed;
    }
    // What it keeps aside (its registry file) is kept beside itself: the run makes no
    // folder in the destination, where it puts nothing.
    KeptFiles& kept = aInstalledFiles.Kept();
    kept.Begin(std::string());
    // Its record names no destination: the run puts nothing there, so it neither ends an
    // older run's record of that folder nor has a log in it to set right.
    if (!RunRecord::Current().Begin(std::string())) {
        ShowMessage(RecordFailureText(u"keep its record of the installation"), 0x10001);
        return kExitFailed;
    }
    const bool written = InstallRegKeys() != 0;
    if (!written || !RunRecord::Current().SetState(RunRecord::State::kFinished)) {
        // Nothing of the run stays: its keys go, or the earlier registry file comes back.
        const int cause = errno;
        const bool undone = RemoveRegKeys() && kept.PutBack();
        RunRecord::Current().End(!undone);
        if (cause == ECANCELED)
            return kExitCancelled;  // stopped while another program held the registry
        ShowMessage(written ? RecordFailureText(u"record that the installation was complete")
                            : RegistryFailureText(cause),
                    1);
        return kExitFailed;
    }
    kept.Commit();
    RunRecord::Current().End(!kept.Drop());
    return 0;
}

int WYNInstallApp::CopyProduct()
{
    auto failed = [this](const WYNString& text) {
        ShowMessage(text, 0x10001);
        return int(kExitFailed);
    };
    // Without a setup type the worker would copy nothing and call that a success.
    if (!pInstallType)
        return failed(u"The setup type chosen is not part of this product, so nothing was installed.");
    // Held since the destination page, unless the product has none.
    WYNString error;
    if (!LockInstall(&error))
        return error.IsEmpty() ? int(kExitCancelled) : failed(error);
    const bool commandRan = ExecuteCommand(&error);
    // A stop taken by the time the command ended, a run that can no longer go on (its
    // display gone) or one its script gave up cancels the install before its first file; a
    // command ended with the run has not failed.
    if (macsim::RunWatch::Ending())
        return kExitCancelled;
    if (!commandRan)
        return failed(error);
    std::string url;
    if (FindPartsToDownload(url)) {
        MessageInternet(url, PartsDownloadSize(config));
        if (RunDownload(nullptr, nullptr) != 1)
            return nDownloadError.load() == WYNDialogDownload::kDownloadFailed ? failed(FailureText(szErrorText))
                                                                             : int(kExitCancelled);
    }
    const std::string destination = strDestination.ToString();
    struct stat st;
    const bool destinationExisted = macsim::stat(destination.c_str(), &st) == 0;
    if (RunInstalling() == 1)
        return kExitSuccess;
    // A failure or the user's cancel: nothing of this install stays. The dialog undid it,
    // unless its undo could not start: an undo runs once, so a registry another program
    // holds is waited for once, and what that undo could not take back stays. A destination
    // the copy made goes with it, and the folders the destination's write test made go when
    // the run finishes.
    if (bWorkerRan.load(std::memory_order_acquire))
        UndoInstall();
    if (!destinationExisted)
        macsim::rmdir(destination.c_str());
    const int installError = nInstallError.load();
    if (installError >= kInstallCopyFailed && installError <= kInstallRegistryFailed)
        return failed(UndoneFailureText());
    return kExitCancelled;
}

WYNString WYNInstallApp::UndoneFailureText() const
{
    WYNString text = FailureText(szErrorText);
    // Only a failure after the keys (the uninstall log's) has keys to take back; the box
    // says what became of them, as they are now that the undo is over.
    if (!aRegChanges.empty())
        text += u" Nothing of it is installed but its registry keys, which could not be removed.";
    else if (m_keysTakenBack)
        text += u" Nothing was installed.";
    if (m_filesLeftAside)
        text += kFilesLeftAside;
    return text;
}

bool WYNInstallApp::TestDestination(const WYNString& folder)
{
    const std::string path = SlashFolder(folder).ToString();
    std::vector<std::string> missing;
    struct stat st;
    for (size_t end = path.find('/', 1); !path.empty(); end = path.find('/', end + 1)) {
        const std::string above = path.substr(0, end);
        if (!above.empty() && macsim::stat(above.c_str(), &st) != 0)
            missing.push_back(above);
        if (end == std::string::npos)
            break;
    }
    const bool writable = TestAccess(folder) != 0;
    for (const std::string& made : missing) {
        if (macsim::stat(made.c_str(), &st) == 0 &&
            std::find(aMadeFolders.begin(), aMadeFolders.end(), made) == aMadeFolders.end())
            aMadeFolders.push_back(made);
    }
    return writable;
}

bool WYNInstallApp::LockInstall(WYNString* error)
{
    const bool held = m_installLock.Held();
    if (m_installLock.Take()) {
        // A killed run is set right before anything else; a stop during it cancels this run
        // (an empty error), and the rest is the next install's.
        WYNString why;
        const int err = held ? 0 : SetKilledRunsRight(why);
        if (err == 0)
            return true;
        m_installLock.Release();
        error->Empty();
        if (err != ECANCELED)
            error->Format(u"An earlier installation that was cut short could not be set right yet, as its registry "
                          u"keys could not be restored. %s",
                          static_cast<const WCHAR*>(why));
        return false;
    }
    if (m_installLock.Busy()) {
        error->Format(u"Another installation is under way. Please try again when it has finished.");
    } else {
        const WYNString place(m_installLock.Refused().c_str()), cause(m_installLock.Cause().c_str());
        error->Format(m_installLock.RefusedFolder()
                          ? u"The installer cannot lock out other installations in the folder \"%s\" (%s), so "
                            u"nothing was installed."
                          : u"The installer cannot lock out other installations with the file \"%s\" (%s), so "
                            u"nothing was installed.",
                      static_cast<const WCHAR*>(place), static_cast<const WCHAR*>(cause));
    }
    return false;
}

void WYNInstallApp::RemoveMadeFolders(bool installed)
{
    const std::string kept = SlashFolder(strDestination).ToString();
    for (auto made = aMadeFolders.rbegin(); made != aMadeFolders.rend(); ++made) {
        const bool holdsInstall = kept.compare(0, made->size(), *made) == 0 &&
                                  (kept.size() == made->size() || kept[made->size()] == '/');
        if (!installed || !holdsInstall)
            macsim::rmdir(made->c_str());
    }
    aMadeFolders.clear();
}

int WYNInstallApp::FinishRun(int status)
{
    RemoveMadeFolders(status == kExitSuccess);
    // The completion page alone sets these, so after a failure or a cancel none runs.
    if (bLoginItem)
        CreateStartupShortCut();
    RemoveSetupIni(status == kExitSuccess);
    // Last of the run's changes: the programs it starts let go of the install lock first,
    // and one of them may be the product's next installer.
    if (bRunOthers)
        LaunchOtherExes();
    WYNString error;
    if (bLaunchApp && !LaunchInstalledApplication(&error))
        ShowMessage(error, 0x10001);
    return status;
}

void WYNInstallApp::SayWhyStopped(int status) const
{
    if (m_copyLaunched)
        return;  // the copy the run went on in says it for itself
    // A failure undone but for its keys, which the undo could not take back (another
    // program held the registry): those stay.
    if (nInstallError != kInstallOk && !aRegChanges.empty())
        return SayOutcome(m_szAppName, "the install failed, and nothing of it is installed but its keys, which "
                                       "could not be removed");
    // A failure after the product was installed (the worker went through, or the keys were
    // written and stay) leaves it so.
    const bool installed = (bWorkerRan && bInstallDone && nInstallError == kInstallOk) || !aRegChanges.empty();
    // An undo that could not put every replaced file back has not undone the install whole.
    if (m_filesLeftAside && !installed)
        return SayOutcome(m_szAppName, status == kExitCancelled && macsim::RunWatch::ExitStatus(status) != kExitFailed
                                           ? "the install was cancelled, but could not be fully undone"
                                           : "the install failed, and could not be fully undone");
    SayStopped(m_szAppName, status == kExitFailed && installed ? kExitSuccess : status);
}

void WYNInstallApp::SayStopped(const char* program, int status)
{
    // What is on screen was cancelled for the run's failure (its display went away): the run
    // ends as that failure, and says it in the words a failure's box leaves.
    if (status == kExitCancelled && macsim::RunWatch::ExitStatus(status) == kExitFailed)
        status = kExitFailed;
    const char* outcome = "the install failed, and nothing of it is installed";
    if (status == kExitSuccess)
        outcome = "the install could no longer be cancelled, and was completed";
    else if (status == kExitCancelled)
        outcome = "the install was cancelled, and nothing of it is installed";
    SayOutcome(program, outcome);
}
