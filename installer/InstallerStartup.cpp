#include "InstallerStartup.h"

#include "InstallerGlobals.h"
#include "Locale.h"
#include "MountTable.h"
#include "Posix.h"
#include "ProcessInfo.h"
#include "Zipage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

const char* const kLanguageFolders[] = {"English", "French", "German", "Japanese"};

bool IsFolder(const std::string& path)
{
    struct stat st;
    return macsim::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return macsim::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A line end left at the end of a hand-written file is not part of the path in it.
void TrimLineEnd(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
}

// The first bytes of a small text file, up to its first zero byte.
bool ReadText(const std::string& path, size_t max, std::string& text)
{
    FILE* file = macsim::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string buffer(max, '\0');
    buffer.resize(std::fread(&buffer[0], 1, max, file));
    std::fclose(file);
    text = buffer.substr(0, buffer.find('\0'));
    return true;
}

std::string DataFolderOf(const std::string& installerPath)
{
    return installerPath + "/" + strModuleName.ToString() + ".app/Contents/Resources/" + strAppName.ToString() +
           " files";
}

// "<CD>/Path" in "archivelocalurl.ini": the bundle lies in the same folder of one of the
// mounted volumes (a product disc), the first in mount order that holds it.
void RedirectToDisc()
{
    std::string text;
    if (!ReadText(strAppFolderPath.ToString() + "/archivelocalurl.ini", 399, text))
        return;
    for (char& c : text)
        if (c == '\\')
            c = '/';
    TrimLineEnd(text);
    if (text.compare(0, 4, "<CD>") != 0)
        return;
    std::string rest = text.substr(4);
    // The path stays on the volume it is tried on.
    if (("/" + rest + "/").find("/../") != std::string::npos)
        return;
    struct macsim::statfs* volumes = nullptr;
    const int count = macsim::getmntinfo(&volumes, macsim::MNT_NOWAIT);
    for (int i = 0; i < count; ++i) {
        std::string candidate = volumes[i].f_mntonname;
        if (!candidate.empty() && candidate.back() == '/' && !rest.empty() && rest.front() == '/')
            candidate.pop_back();
        candidate += rest;
        if (IsFolder(DataFolderOf(candidate))) {
            strAppFolderPath = DataFolderOf(candidate).c_str();
            strInstallerPath = candidate.c_str();
            return;
        }
    }
}

}  // namespace

bool Initialize(std::string* error)
{
    const std::string path = macsim::OwnExecutablePath();
    const size_t leaf = path.rfind('/');
    // The bundle is the innermost folder named "*.app" above the executable; dots elsewhere
    // in the path (a folder "v1.2", an executable "Setup.bin") are ordinary characters.
    size_t end = leaf, start = std::string::npos;
    while (end != std::string::npos && end > 0) {
        const size_t slash = path.rfind('/', end - 1);
        if (slash == std::string::npos)
            break;
        const std::string component = path.substr(slash + 1, end - slash - 1);
        if (component.size() > 4 && component.compare(component.size() - 4, 4, ".app") == 0) {
            start = slash;
            break;
        }
        end = slash;
    }
    if (path.empty()) {
        // Run where it was built, say: the host's executable lies outside the simulated Mac,
        // bundle or not, and has no place on it.
        if (error) {
            const char* root = std::getenv("MACSIM_ROOT");
            *error = "the program must be laid on a disc under MACSIM_ROOT (such as "
                     "$MACSIM_ROOT/Volumes/CD1/Setup.app/Contents/MacOS/Setup); it runs from outside it, and "
                     "MACSIM_ROOT is " +
                     (root && *root ? "\"" + std::string(root) + "\"" : std::string("not set"));
        }
        return false;
    }
    if (leaf == std::string::npos || leaf + 1 == path.size() || start == std::string::npos) {
        if (error)
            *error = "the program is not inside an application bundle (\"Name.app/Contents/MacOS\"): " + path;
        return false;
    }
    strAppName = path.substr(leaf + 1).c_str();
    strModuleName = path.substr(start + 1, end - start - 1 - 4).c_str();
    strInstallerPath = path.substr(0, start).c_str();
    strAppFolderPath = DataFolderOf(strInstallerPath.ToString()).c_str();

    RedirectToDisc();

    std::string source;
    bLoadedFromTemp = 0;
    if (ReadText(strInstallerPath.ToString() + "/InstallPathFile.txt", 400, source)) {
        source = source.substr(0, source.find('\n'));
        TrimLineEnd(source);
        strInstallSrc = source.c_str();
        bLoadedFromTemp = 1;
    } else {
        strInstallSrc = strInstallerPath;
    }
    strInstallerPathSpecial = strInstallerPath;
    // The archive's check is what the first page waits for longest: its reading starts now,
    // beside the making of the windows.
    Zipage::StartCheckAhead(static_cast<const WCHAR*>(strAppFolderPath), u"archive");
    return true;
}

void SetLanguage(int language, WYNString& rel)
{
    std::string folder;
    for (int i = 0; i < 4; ++i)
        if (language == 1 << i)
            folder = strAppName.ToString() + " files/Languages/" + kLanguageFolders[i];
    rel = (folder + "/" + strAppName.ToString()).c_str();
    strLangPath =
        (strInstallerPath.ToString() + "/" + strModuleName.ToString() + ".app/Contents/Resources/" + folder).c_str();
}

int TestCurLanguageFolder()
{
    return IsFile(strLangPath.ToString() + "/" + strAppName.ToString() + ".era") ? 1 : 0;
}

int LanguageOfLocale()
{
    char part[200] = {};
    LocaleRef locale = nullptr;
    if (LocaleRefFromLocaleString("", &locale) == noErr)
        LocaleRefGetPartString(locale, kLocaleLanguageMask, sizeof part, part);
    if (std::strcmp(part, "fr") == 0)
        return 2;
    if (std::strcmp(part, "de") == 0)
        return 4;
    if (std::strcmp(part, "ja") == 0)
        return 8;
    return 1;
}

int ChooseLanguage(WYNString& rel)
{
    const int language = LanguageOfLocale();
    SetLanguage(language, rel);
    if (TestCurLanguageFolder())
        return language;
    SetLanguage(1, rel);
    return TestCurLanguageFolder() ? 1 : 0;
}

std::string ResourceBaseOf(const WYNString& rel)
{
    std::string base = strModuleName.ToString() + ".app/Contents/Resources/" + rel.ToString();
    for (char& c : base)
        if (c == '\\')
            c = '/';
    // Cut between whole characters, as the application object keeps at most 259 bytes.
    if (base.size() > 259) {
        size_t cut = 259;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    return base;
}
