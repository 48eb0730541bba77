// Construction, the resource file set, the language value and destruction.
#include "WYNApplication.h"

#include "AppServices.h"
#include "ColorTables.h"
#include "CSingleLock.h"
#include "Locale.h"
#include "Posix.h"
#include "ProcessInfo.h"
#include "ResourceIdTable.h"
#include "WYNApplicationHooks.h"
#include "WYNFile.h"
#include "WYNFolderOps.h"
#include "WYNFont.h"
#include "WYNGdi.h"
#include "WYNPath.h"
#include "WYNPicture.h"
#include "WYNRegistry.h"
#include "WYNSystemFolders.h"
#include "WYNSystemInfo.h"
#include "WYNThread.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Set by the constructor before anything else runs; the destructor clears it only while it still
// points to that object.
WYNApplication* pWYNApplication = nullptr;

namespace {

// Same order as the path array in SetResource: font, picture, dialog, menu, accelerator and string
// file.
const char* const kExtensions[] = {".erf", ".erb", ".erd", ".erm", ".era", ".ers"};
// Indexed by the resource language word; index 3 is the one BindResourceFiles treats as Japanese.
const char* const kLanguageNames[] = {"English", "French", "German", "Japanese", "Italian", "Spanish"};

void CopyCut(char* out, size_t size, const std::string& text)
{
    // size must be at least 1. The text is cut to size - 1 bytes and always terminated, e.g. size
    // 4 with "abcdef" gives "abc".
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

void Alert(const std::string& text, const std::string& caption)
{
    MessageBox(nullptr, WYNString(text.c_str()), WYNString(caption.c_str()), 0);
}

bool IsFolder(const std::string& macPath)
{
    struct stat st;
    return macsim::stat(macPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The language word of a resource file: its header through the shared layout.
bool ReadLanguageWord(const char* macPath, int32_t& language)
{
    // Reads until the header is full, the file ends or a read fails; the table is built from the
    // got bytes actually read.
    uint8_t header[ResourceLayout::kHeaderSize];
    int fd = macsim::open(macPath, O_RDONLY);
    if (fd < 0)
        return false;
    size_t got = 0;
    while (got < sizeof header) {
        ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    ResourceIdTable table(header, got);
    if (!table.Valid())
        return false;
    language = table.Language();
    return true;
}

std::string LocaleLanguageName()
{
    char part[200] = {};
    LocaleRef locale = nullptr;
    // If the locale lookup fails, part stays empty and the result is English, as it is for any
    // language other than fr, de and ja.
    if (LocaleRefFromLocaleString("", &locale) == noErr)
        LocaleRefGetPartString(locale, kLocaleLanguageMask, sizeof part, part);
    std::string language = part;
    if (language == "fr")
        return "French";
    if (language == "de")
        return "German";
    if (language == "ja")
        return "Japanese";
    return "English";
}

}  // namespace

WYNApplication::WYNApplication(const char* appName, const char* version, const char* resourceBase,
                               const WCHAR* registryFile, bool languageFromFolder)
{
    // Set first, so code run during construction can already reach the application through
    // pWYNApplication.
    pWYNApplication = this;
    m_nMainThreadID = GetCurrentThreadId();
    CopyCut(m_szAppName, kNameSize, appName ? appName : "");
    CopyCut(m_szVersion, kNameSize, version ? version : "");
    if (registryFile) {
        m_sRegistryFile = registryFile;
        m_bHasRegistryFile = true;
    }
    WYNApplicationHooks::Register();

    WCHAR module[MAX_PATH] = {};
    // The returned count is the string's length.
    std::u16string path(module, WYNGetModuleFileName(nullptr, module, MAX_PATH));
    size_t slash = path.rfind(u'\\');
    size_t dot = path.rfind(u'.');
    // The path needs a backslash with a dot after it. Example: "C:\App\Wyn.exe" gives module name
    // "Wyn" and folder "C:\App\".
    if (path.empty() || slash == std::u16string::npos || dot == std::u16string::npos || dot < slash) {
        Fatal("Error initializing application.  Please re-install.", m_szAppName);
        return;
    }
    // The name is cut to at most kNameSize units.
    m_sModuleName = WYNString(path.c_str() + slash + 1, int(std::min<size_t>(dot - slash - 1, kNameSize)));
    m_sModuleFolder = WYNString(path.c_str(), int(slash + 1));
    PrepareTempFolder();

    std::string location = GetResourcePath(resourceBase, languageFromFolder);
    std::string base = resourceBase ? resourceBase : "";
    bool bound;
    // Example: language "French" and base "Wyn" give primary ".../Languages/French/Wyn"; if the
    // French folder is missing, ".../Languages/English/Wyn".
    if (languageFromFolder) {
        WCHAR language[64] = {};
        WYNGetCurrentLanguage(language, 64);
        std::string name = WYNString(language).ToString();
        std::string folder = location + "/Languages/" + name;
        std::string primary = (IsFolder(folder) ? folder : location + "/Languages/English") + "/" + base;
        std::string fallback = location + "/Languages/" + base;
        bound = SetResource(primary.c_str(), fallback.c_str());
    } else {
        // The stored registry value wins; the locale is used only when it is absent.
        std::string name = ReadLanguageValue();
        if (name.empty())
            name = LocaleLanguageName();
        // The chosen language's files are copied up beside the bundle; the "Languages"
        // folder itself stays, since this program did not make it.
        WYNString source = m_sModuleFolder + WYNString("Languages\\") + WYNString(name.c_str());
        if (WYNDirectoryExists(source))
            WYNCopyFolder(source, m_sModuleFolder, FALSE);
        bound = SetResource(location.c_str(), nullptr);
    }
    // ExitToShell ends the process without running the destructor, so the temp folder is removed
    // here first.
    if (!bound) {
        m_bFailed = true;
        RemoveTempFolder();
        ExitToShell();
        return;
    }
    // Marked active only after the resource files are bound.
    m_bActive = 1;
    InitGlobals();
}

WYNApplication::~WYNApplication()
{
    // Fonts are dropped and the font data unset before the mapping closes, so no font keeps a
    // pointer into unmapped memory.
    DeleteFonts();
    WYNFont::SetFontFile(nullptr, 0, false);
    m_FontFile.Close();
    if (pWYNApplication == this)
        pWYNApplication = nullptr;
    {
        // Closed under m_csResource, the lock BindResourceFiles takes when it swaps in new
        // strings.
        CSingleLock lock(&m_csResource);
        lock.Lock();
        m_StringFile.Close();
    }
    WYNApplicationHooks::Unregister();
    DeleteInlineInputWindow();
    if (m_hInputRgn)
        DisposeRgn(m_hInputRgn);
    if (m_pTextInputDocument)
        DeleteTSMDocument(m_pTextInputDocument);
    for (EventHandlerRef handler : {m_hSysHandler, m_hMouseHandler, m_hKeyboardHandler})
        if (handler)
            RemoveEventHandler(handler);
    // The Apple event handlers are removed only when m_hSysHandler was set.
    if (m_hSysHandler) {
        AERemoveEventHandler(kCoreEventClass, kAEOpenApplication, AEOpenHandler, false);
        AERemoveEventHandler(kCoreEventClass, kAEOpenDocuments, AEOpenDocHandler, false);
        AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, AEQuitHandler, false);
    }
    delete m_pAccelerators;
    delete m_pStreamKey;
    // Each timer leaves the event loop before its record is freed.
    for (sMacTimer* timer : m_aTimers) {
        RemoveEventLoopTimer(timer->timer);
        delete timer;
    }
    m_aTimers.clear();
    RemoveTempFolder();
}

void WYNApplication::Fatal(const char* text, const char* caption)
{
    Alert(text, caption);
    m_bFailed = true;
    RemoveTempFolder();
    ExitToShell();
}

void WYNApplication::PrepareTempFolder()
{
    // A "Temp" folder already there may be the user's own or lie on a read-only disc: it is
    // neither emptied nor used. Only a folder made by this run is the framework's.
    m_sTempFolder = m_sModuleFolder + WYNString("Temp\\");
    // Only a return of 1 counts as a folder made by this run.
    m_bOwnsTempFolder = WYNCreateDirectory(m_sTempFolder) == 1;
    if (m_bOwnsTempFolder) {
        WYNSetApplicationTempDirectory(m_sTempFolder);
        return;
    }
    // Otherwise the application temp setting is cleared and the system temp folder is used.
    WYNSetApplicationTempDirectory(nullptr);
    WCHAR system[MAX_PATH] = {};
    WYNGetTempDirectory(system, MAX_PATH);
    m_sTempFolder = system;
}

// The process may end without this object's destructor (a failed start ends in
// ExitToShell): the folder this run made goes either way.
void WYNApplication::RemoveTempFolder()
{
    if (!m_bOwnsTempFolder)
        return;
    // The flag is cleared first, so a second call, from Fatal and then the destructor, does
    // nothing.
    m_bOwnsTempFolder = false;
    WYNDestroyDirectory(m_sTempFolder);
    WYNSetApplicationTempDirectory(nullptr);
}

std::string WYNApplication::GetResourcePath(const char* base, bool fromBundle)
{
    std::string app = macsim::OwnApplicationPath();
    // Bundle form: the path is cut to kPathSize - 1 characters and "/Contents/Resources" is
    // appended.
    if (fromBundle)
        return app.substr(0, kPathSize - 1) + "/Contents/Resources";
    app = app.substr(0, kPathSize);
    // Example: "/A/Wyn.app" loses ".app" and becomes "/A/Wyn"; with base "Res" the last component
    // is replaced, giving "/A/Res".
    size_t dot = app.rfind('.');
    if (dot != std::string::npos)
        app.resize(dot);
    if (base) {
        size_t slash = app.rfind('/');
        app = (slash == std::string::npos ? std::string() : app.substr(0, slash + 1)) + base;
    }
    return app;
}

bool WYNApplication::CheckResourceFile(char* path, const char* fallback)
{
    int fd = macsim::open(path, O_RDONLY);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Saved before the fallback attempt, so the alert reports the first path's error.
    int error = errno;
    if (fallback && (fd = macsim::open(fallback, O_RDONLY)) >= 0) {
        ::close(fd);
        // The fallback replaces the path, so every later reader opens the file that exists.
        CopyCut(path, kPathSize, fallback);
        return true;
    }
    Alert(std::string("A vital file is damaged or destroyed. Please re-install the application.\nError opening file \"") +
              path + "\" : " + std::strerror(error),
          "Fatal");
    return false;
}

bool WYNApplication::SetResource(const char* base, const char* fallback)
{
    char* paths[] = {m_szFontFile, m_szPictureFile, m_szDialogFile, m_szMenuFile, m_szAcceleratorFile, m_szStringFile};
    for (int i = 0; i < 6; ++i)
        CopyCut(paths[i], kPathSize, std::string(base ? base : "") + kExtensions[i]);
    // Stops at the first file that neither path can open.
    for (int i = 0; i < 6; ++i) {
        std::string other = fallback ? std::string(fallback) + kExtensions[i] : std::string();
        if (!CheckResourceFile(paths[i], fallback ? other.c_str() : nullptr))
            return false;
    }
    if (!BindResourceFiles())
        return false;

    // Computed only on the first bind. Example: base "/A/Res" gives "<module
    // folder>Help\Res_csh.htm".
    if (!m_szHelpPath[0]) {
        WYNString winBase(base ? base : "");
        std::u16string text(static_cast<const WCHAR*>(winBase));
        for (char16_t& c : text)
            if (c == u'/')
                c = u'\\';
        size_t slash = text.rfind(u'\\');
        std::u16string last = slash == std::u16string::npos ? std::u16string() : text.substr(slash + 1);
        WYNString help = m_sModuleFolder + WYNString("Help\\") + WYNString(last.c_str()) + WYNString("_csh.htm");
        CopyCut(m_szHelpPath, kPathSize, help.ToString());
    }
    // The language is stored after every successful bind.
    StoreLanguageValue();
    return true;
}

bool WYNApplication::BindResourceFiles()
{
    int32_t dialog = 0, menu = 0, strings = 0;
    const char* damaged = nullptr;
    // The first header that cannot be read is the one named in the alert.
    if (!ReadLanguageWord(m_szDialogFile, dialog))
        damaged = m_szDialogFile;
    else if (!ReadLanguageWord(m_szMenuFile, menu))
        damaged = m_szMenuFile;
    else if (!ReadLanguageWord(m_szStringFile, strings))
        damaged = m_szStringFile;
    if (damaged) {
        Alert(std::string("A vital file is damaged or destroyed. Please re-install the application.\nError opening file \"") +
                  damaged + "\" : the file is too short for a resource file",
              "Fatal");
        return false;
    }

    delete m_pAccelerators;
    // The user file is empty, so Load fails and the table comes from the resource file.
    m_pAccelerators = new WYNAcceleratorMapping(m_szAcceleratorFile, WYNString());
    // A mismatch only warns; the dialog file's language is used.
    if (menu != dialog || strings != dialog)
        Alert("Incompatible languages found! Please re-install the application.", "Fatal");
    m_nResourceLanguage = dialog;
    m_bJapanese = dialog == 3;

    DeleteFonts();
    WYNFont::SetFontFile(nullptr, 0, false);
    ResourceFileMapping fonts;
    if (!fonts.Open(m_szFontFile))
        Alert("Not enough memory to start application.", "Fatal");
    // If mapping fails, the swap installs an empty mapping, and the font data is not set.
    m_FontFile.Swap(fonts);
    if (m_FontFile.IsMapped())
        WYNFont::SetFontFile(m_FontFile.Data(), m_FontFile.Size(), m_bJapanese != 0);
    WYNPicture::SetResourceFile(m_szPictureFile);

    // The new strings are mapped before the lock is taken; readers see the old set or the
    // new one, never a mix.
    ResourceFileMapping strings_;
    if (!strings_.Open(m_szStringFile))
        Alert("Not enough memory to start application.", "Fatal");
    {
        CSingleLock lock(&m_csResource);
        lock.Lock();
        // The old mapping moves into strings_ and is unmapped when strings_ goes out of scope,
        // after the lock is released.
        m_StringFile.Swap(strings_);
    }
    return true;
}

void WYNApplication::DeleteFonts()
{
    for (WYNFont* font : m_aFonts)
        delete font;
    m_aFonts.clear();
}

std::string WYNApplication::ReadLanguageValue() const
{
    const WCHAR* registry = m_bHasRegistryFile ? m_sRegistryFile.c_str() : nullptr;
    const char* path[] = {"SOFTWARE", "Wyn software", m_szAppName, m_szVersion};
    std::vector<HKEY> opened;
    HKEY key = HKEY_LOCAL_MACHINE;
    bool found = true;
    // Each key opens under the previous one, starting at HKEY_LOCAL_MACHINE; the first key that
    // fails to open ends the search.
    for (const char* name : path) {
        HKEY next = 0;
        if (WYNRegOpenKeyEx(key, name, 0, 9, &next, registry) != 0) {
            found = false;
            break;
        }
        opened.push_back(next);
        key = next;
    }
    std::string language;
    if (found) {
        char name[kPathSize];
        BYTE data[100];
        const DWORD nameSize = sizeof name, dataSize = sizeof data;
        // Enumeration ends at the first error or once a Language value is found.
        for (DWORD index = 0; language.empty(); ++index) {
            DWORD type = 0;
            if (WYNRegEnumValue(key, index, name, &nameSize, nullptr, &type, data, &dataSize, registry) != 0)
                break;
            if (std::strcmp(name, "Language") == 0)
                language = reinterpret_cast<const char*>(data);
        }
    }
    // Keys close in reverse order, including after a partial walk.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        WYNRegCloseKey(*it, registry);
    return language;
}

void WYNApplication::StoreLanguageValue()
{
    // The key uses the word after the app name's last space, e.g. "Wyn Editor" gives "Editor"; a
    // name with no space stores nothing.
    const char* blank = std::strrchr(m_szAppName, ' ');
    if (!blank)
        return;
    const WCHAR* registry = m_bHasRegistryFile ? m_sRegistryFile.c_str() : nullptr;
    const char* path[] = {"SOFTWARE", "Wyn software", blank + 1, m_szVersion};
    // Cleared on each call; EIO stands in whenever a call fails without setting errno.
    m_nLanguageStoreError = 0;
    errno = 0;
    // One change, made as the run starts, which a stop cancels: the stop is not kept waiting
    // for another program's turn at the registry.
    if (WYNRegBeginChanges(registry, FolderLock::kYieldToStop) != 0) {
        m_nLanguageStoreError = errno ? errno : EIO;
        return;
    }
    std::vector<HKEY> opened;
    HKEY key = HKEY_LOCAL_MACHINE;
    for (const char* name : path) {
        HKEY next = 0;
        if (WYNRegOpenKeyEx(key, name, 0, 6, &next, registry) != 0) {
            m_nLanguageStoreError = errno ? errno : EIO;
            break;
        }
        opened.push_back(next);
        key = next;
    }
    // The value is written only when all four keys opened.
    if (opened.size() == 4) {
        // A language index outside 0–5 is stored as English.
        const char* language = m_nResourceLanguage >= 0 && m_nResourceLanguage < 6
                                   ? kLanguageNames[m_nResourceLanguage]
                                   : "English";
        if (WYNRegSetValueEx(key, "Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(language),
                             DWORD(std::strlen(language) + 1), registry) != 0)
            m_nLanguageStoreError = errno ? errno : EIO;
    }
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        WYNRegCloseKey(*it, registry);
    // The changes are committed only when nothing failed; an error from ending them is recorded
    // only when none came before.
    if (WYNRegEndChanges(m_nLanguageStoreError == 0, registry) != 0 && m_nLanguageStoreError == 0)
        m_nLanguageStoreError = errno ? errno : EIO;
}
