// The steps of the install sequence that need no window: temporary folders, the archive
// and its recovery, the installer's own files, the registry check, plug-ins, the
// configuration, the multi-disc relaunch and the destination. Each step that can fail
// returns the message the sequence shows before it quits.
#include "WYNInstallApp.h"

#include "ConfigReader.h"
#include "CopyEngine.h"
#include "Folders.h"
#include "InstallFolders.h"
#include "InstallerGlobals.h"
#include "Posix.h"
#include "RunFolders.h"
#include "RunWatch.h"
#include "SafePath.h"
#include "UserName.h"
#include "WYNFile.h"
#include "WYNFolderOps.h"
#include "WYNRegistry.h"
#include "WYNSystemFolders.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SetError(WYNString* error, const WYNString& text)
{
    if (error)
        *error = text;
    return false;
}

bool FileExists(const WYNString& path)
{
    struct stat st;
    return macsim::stat(path.ToString().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The text of a small file (at most 399 bytes, up to its first zero byte).
bool ReadSmallText(const WYNString& path, std::string& text)
{
    FILE* file = macsim::fopen(path.ToString().c_str(), "rb");
    if (!file)
        return false;
    char buffer[400] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    text.assign(buffer, n);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return true;
}

std::u16string U16(const WYNString& text)
{
    return std::u16string(static_cast<const WCHAR*>(text), size_t(text.GetLength()));
}

// The key every product's keys go under opens, made when missing. Only its making waits
// for another program's turn at the registry, and a stop cancels that wait (ECANCELED),
// as it cancels the start.
bool SoftwareKeyOpens()
{
    HKEY key = 0;
    if (WYNRegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, 9, &key) == 0) {
        WYNRegCloseKey(key);
        return true;
    }
    if (WYNRegBeginChanges(nullptr, FolderLock::kYieldToStop) != 0)
        return false;
    const bool made = WYNRegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, 6, &key) == 0;
    if (made)
        WYNRegCloseKey(key);
    return WYNRegEndChanges(made) == 0 && made;
}

}  // namespace

bool WYNInstallApp::PrepareTemporaryFolders(WYNString* error)
{
    char temp[1040] = "";
    GetTempPath(sizeof temp, temp);
    strTempPath = temp;
    // Everything this run unpacks or downloads lives in a folder only it made and can
    // write, so nothing another user put in the shared temporary folder is ever used.
    RemoveAbandonedRunFolders(strTempPath.ToString());
    const std::string run = MakeRunFolder(strTempPath.ToString(), "WYNSetup", false);
    if (run.empty())
        return SetError(error, u"Setup cannot create its temporary folder.");
    strRunTempFolder = run.c_str();
    strTempFiles = strRunTempFolder + u"/TemporaryFiles";
    strInstallFiles = strTempFiles + u"/InstallFiles";
    std::u16string archives = U16(strTempFiles + u"/Archives");
    CreateDirs(archives.data());
    return WYNDirectoryExists(archives.c_str()) ||
           SetError(error, u"Setup cannot create its temporary folder.");
}

int WYNInstallApp::OpenArchive(std::string& url, WYNString* error)
{
    const WYNString local = Zipage::MainFilePath(static_cast<const WCHAR*>(strAppFolderPath), u"archive").c_str();
    if (archive.OpenR(strAppFolderPath, strAppFolderPath, u"archive", 0) == 0)
        return 0;

    // A second copy beside the installer (the disc) replaces a damaged or missing one.
    const WYNString second = strInstallerPathSpecial + u"/archive.zwyn";
    if (!strInstallerPathSpecial.IsEmpty() && FileExists(second)) {
        std::u16string from = U16(second), to = U16(local);
        SInt64 copied = 0;
        if (FileCopy(from.data(), to.data(), &copied, nullptr, nullptr, nullptr) &&
            archive.OpenR(strAppFolderPath, strAppFolderPath, u"archive", 0) == 0)
            return 0;
        WYNDeleteFile(local);
    }

    std::string text;
    if (!ReadSmallText(strAppFolderPath + u"/archiveurl.ini", text)) {
        SetError(error, u"Can't open an archive file.");
        return -1;
    }
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    url = text;
    return 1;
}

bool WYNInstallApp::OpenDownloadedArchive(WYNString* error)
{
    const WYNString downloads = strTempFiles + u"/Archives";
    WYNString local = strAppFolderPath + u"/archive.zwyn";
    std::u16string from = U16(downloads + u"/archive.zwyn"), to = U16(local);
    SInt64 copied = 0;
    WYNString folder = strAppFolderPath;
    if (!FileCopy(from.data(), to.data(), &copied, nullptr, nullptr, nullptr)) {
        // A read-only medium: the download is opened where it lies.
        WYNDeleteFile(local);
        folder = downloads;
    }
    if (archive.OpenR(folder, folder, u"archive", 0) == 0)
        return true;
    WYNString text;
    text.LoadString(126);
    return SetError(error, text);
}

bool WYNInstallApp::ExtractInstallerFiles(WYNString* error)
{
    bCancel = false;
    bPause = false;
    std::u16string target = U16(strInstallFiles);
    const int result = archive.ExtractFolder(target.data(), archive.GetPreInstallOffset(), nullptr, nullptr,
                                             &bCancel, &bPause, nullptr, 0);
    if (result == 0)
        return true;
    SayExtractionFailed(result, strInstallFiles);
    return SetError(error, u"Can't extract install files.");
}

void WYNInstallApp::SayExtractionFailed(int result, const WYNString& folder) const
{
    // The box's short text stays as it is; a log gets what stopped the extraction.
    std::fprintf(stderr, "%s: extracting into %s failed: %s\n", m_szAppName, folder.ToString().c_str(),
                 result == kExtractNoRoom ? "the disk is full"
                                          : "a file could not be written there, or the archive is damaged");
}

bool WYNInstallApp::CheckRegistry(WYNString* error)
{
    // The language was stored as the resources were bound: a registry that another program
    // kept from that past the wait is not waited for a second time.
    int cause = LanguageStoreError();
    if (cause != EWOULDBLOCK && cause != ECANCELED) {
        if (SoftwareKeyOpens())
            return true;
        cause = errno;
    }
    // A stop while another program held it is the user's cancel: no error to show.
    return cause == ECANCELED ? false : SetError(error, RegistryFailureText(cause));
}

void WYNInstallApp::BindPlugins()
{
    // Plug-ins load from the installer's own data folder, or from what this run extracted
    // into its private folder.
    auto load = [this](const char16_t* name) {
        HMODULE bundle = WYNLoadLibrary(strAppFolderPath + u"/" + name);
        return bundle ? bundle : WYNLoadLibrary(strInstallFiles + u"/" + name);
    };
    hTarvik = load(u"Tarvik.wyn");
    if (hTarvik)
        SearchInstallPath = reinterpret_cast<SearchInstallPathProc>(GetProcAddress(hTarvik, TarvikSymbol));
    hSellun = load(u"Sellun.wyn");
    if (hSellun) {
        VersionSeek = reinterpret_cast<VersionSeekProc>(GetProcAddress(hSellun, "VersionSeek"));
        TestGoodDir = reinterpret_cast<TestGoodDirProc>(GetProcAddress(hSellun, TGDSymbol));
    }
}

bool WYNInstallApp::LoadConfiguration(WYNString* error)
{
    config.path = (strInstallFiles + u"/config.ini").ToString().c_str();
    config.windowsGroupSwitch = 1;
    if (!::LoadFile(&config))
        return SetError(error, u"Can't load configuration file. Unable to start the installer. "
                               u"Please contact Wyn software for assistance.");
    config.languagePage = 0;
    const WYNString tail = u"Wyn software/" + WYNString(config.longAppName.c_str()) + u"/";
    WCHAR folder[kFolderBufferSize] = {};
    for (WCHAR* out : {szMyDocumentsFolder, szMyPicturesFolder}) {
        if (out == szMyDocumentsFolder)
            WYNGetMyDocumentsDirectory(folder, kFolderBufferSize);
        else
            WYNGetMyPicturesDirectory(folder, kFolderBufferSize);
        const WYNString full = WYNString(folder) + tail;
        std::fill(out, out + kFolderBufferSize, 0);
        if (*folder && full.GetLength() < kFolderBufferSize)
            std::copy_n(static_cast<const WCHAR*>(full), full.GetLength(), out);
    }
    return true;
}

int WYNInstallApp::RelaunchFromTemporaryCopy(WYNString* error)
{
    if (config.discs.GetSize() <= 1 || bLoadedFromTemp)
        return 0;
    const WYNString failed = u"Setup cannot be launched. Please verify your main hard disk space "
                             u"and quit any other running applications.";
    archive.CloseR();
    // The copy goes into a folder made for this run, never a fixed shared name; the copy
    // holds the folder's lock on, and removes the folder when it quits.
    const std::string folder = MakeRunFolder(strTempPath.ToString(), "WYNTempSetup", true);
    if (folder.empty())
        return SetError(error, failed), -1;
    const WYNString copy = WYNString(folder.c_str()) + u"/" + strModuleName + u".app";
    Dossier everything;
    // A stop signal cuts the copy short (no event loop serves one meanwhile).
    bool copied = CopyFolder(&everything, strInstallSrc + u"/" + strModuleName + u".app", copy,
                             nullptr, nullptr, macsim::RunWatch::StopFlag(), nullptr, true) != 0;
    // Without this file the copy would relaunch itself again: a write that fails is a
    // failed copy.
    const std::string source = strInstallSrc.ToString();
    const std::string pathFile = folder + "/InstallPathFile.txt";
    const int fd = copied ? macsim::open(pathFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW) : -1;
    copied = fd >= 0 && macsim::write(fd, source.data(), source.size()) == ssize_t(source.size());
    copied = fd >= 0 && macsim::close(fd) == 0 && copied;
    if (!copied) {
        WYNDestroyDirectory(WYNString(folder.c_str()));
        return SetError(error, failed), -1;
    }
    BeforeQuit();
    // A stop up to here stops the relaunch; one from here on goes to the copy, which takes
    // it once its handlers are in place.
    if (macsim::RunWatch::StopServed()) {
        WYNDestroyDirectory(WYNString(folder.c_str()));
        return 2;
    }
    macsim::RunWatch::StopsHeld held;
    if (!WYNCreateProcess(copy, &m_copy))
        return SetError(error, u"Setup cannot be launched. Please contact support"), -1;
    m_copyLaunched = true;
    m_copyFolder = folder.c_str();
    return 1;
}

void WYNInstallApp::TakeConfigurationTexts()
{
    strLongAppName = config.longAppName.c_str();
    strFolderName = config.defaultFolderName.c_str();
    strVersion = config.versionText.c_str();
    strExeName = config.exeName.c_str();
    strKeyRegName = config.keyName.c_str();
    strRegFile = config.registryFileName.c_str();
    WYNString source;
    if (JoinUnder(strInstallSrc, config.sourceSubPath, source))
        strInstallSrc = source;
}

void WYNInstallApp::PrepareWizardFields()
{
    strInstallSource = strInstallSrc;
    if (CFStringRef name = CSCopyUserName(false)) {
        const WYNString full(macsim::TextOfCFString(name).c_str());
        CFRelease(name);
        if (!full.IsEmpty())
            strUserName = full.Left(kFolderBufferSize - 1);
    }
    if (config.prefillFromEarlier)
        RetrieveCurrentRegKeyValues();
    CalcTotalInstallSize();
}

int WYNInstallApp::FindPartsToDownload(std::string& url)
{
    const std::u16string downloads = U16(strTempFiles + u"/Archives");
    archive.SetZipInfos(&config.parts, downloads.c_str());
    if (!config.multiPart)
        return 0;
    char found[260] = "";
    const std::u16string second = U16(strInstallerPathSpecial);
    if (!archive.IsThereFileToDL(found, second.c_str()))
        return 0;
    url = found;
    return 1;
}

bool WYNInstallApp::LaunchInstalledApplication(WYNString* error)
{
    PROCESS_INFORMATION info{};
    if (WYNCreateProcess(strDestination + u"/" + strExeName + u".app", &info))
        return true;
    WYNString text;
    text.LoadString(103);
    return SetError(error, text);
}

void WYNInstallApp::InitSup()
{
    for (int i = 0; i < 4; ++i) {
        WYNString unit;
        unit.LoadString(UINT(114 + i));
        unit.ToSBCS(szSizeUnits[i], kSizeUnitSize);
    }
}

int WYNInstallApp::ChooseDestination(WYNString* error)
{
    strAppsFolder = "/Applications";
    if (!TestAccess(strAppsFolder)) {
        char found[1040] = "";
        if (GetUserAppPath(sizeof found, found))
            strAppsFolder = found;
    }
    strDestination = strAppsFolder + u"/" + strFolderName;
    if (!config.updateMode || !VersionSeek)
        return 1;
    WCHAR earlier[kFolderBufferSize] = {};
    const std::string folder = strFolderName.ToString(), exe = strExeName.ToString();
    const int found = VersionSeek(earlier, folder.c_str(), exe.c_str(), &nFoundVersion);
    earlier[kFolderBufferSize - 1] = 0;
    WYNString text;
    const WCHAR* name = strFolderName;
    switch (found) {
    case 0: return 0;
    case -1:
        text.Format(154, name, name, name);
        return SetError(error, text), 0;
    case 1:
        strDestination = earlier;
        if (TestGoodDir && !TestGoodDir(earlier, folder.c_str(), exe.c_str())) {
            text.Format(155, name);
            return SetError(error, text), 0;
        }
        return 1;
    default: return 1;
    }
}

void WYNInstallApp::RemoveSetupIni(bool success)
{
    // The settings an earlier run kept go only when this install went through.
    if (!success || config.updateMode)
        return;
    // Looked for, never made: an Application Support folder made here would become the
    // registry file's folder for every later call, and the keys written so far would stay
    // behind in the other one.
    FSRef folder;
    UInt8 support[1040] = "";
    WYNString path;
    const std::string name = strExeName.ToString() + ".ini";
    if (FSFindFolder(kOnSystemDisk, MacFourCC("asup"), kDontCreateFolder, &folder) == noErr &&
        FSRefMakePath(&folder, support, sizeof support) == noErr &&
        name.find_first_of("/\\") == std::string::npos &&
        JoinUnder(WYNString(reinterpret_cast<const char*>(support)), name.c_str(), path))
        WYNDeleteFile(path);
}
