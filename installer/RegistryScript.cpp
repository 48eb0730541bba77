// The registry script: placeholders filled with this install's values, key paths opened
// one component under the other, and values read back from an earlier install.
#include "WYNInstallApp.h"

#include "InstallerGlobals.h"
#include "RegBaseFile.h"
#include "WYNRegistry.h"
#include "WYNSystemFolders.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

enum : int { kRegTextSize = 260 };

// Placeholders whose values an earlier install may have left in the registry.
const char* const kDynamicNames[] = {"COMPANY", "USERNAME", "INSTALLDST", "EXENAME", "INSTALLSRC",
                                     "LONGAPPNAME", "VERSION", "LANGUAGE", "QIXFOLDERPATH"};

// UTF-8 form of a text that must fit a registry field of 260 bytes with its terminator.
bool FitsRegField(const WYNString& text, std::string& out)
{
    return text.ToString(out) && out.size() < kRegTextSize;
}

// The data of a key's value of that exact name, whole whatever its length; false when it
// has none.
bool ReadValue(HKEY key, const char* wanted, const WCHAR* base, std::string& data)
{
    for (DWORD index = 0;; ++index) {
        char name[kRegTextSize] = "";
        const DWORD nameSize = sizeof name;
        if (WYNRegEnumValue(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr, base) != 0)
            return false;
        if (std::strcmp(name, wanted) != 0)
            continue;
        // The data is cut to fit its buffer, and its length is not told: a buffer that it
        // leaves room in holds it whole.
        for (std::vector<char> value(4096);; value.resize(value.size() * 2)) {
            const DWORD size = DWORD(value.size());
            if (WYNRegEnumValue(key, index, nullptr, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()),
                                &size, base) != 0)
                return false;
            const size_t length = ::strnlen(value.data(), value.size());
            if (length + 1 < value.size()) {
                data.assign(value.data(), length);
                return true;
            }
        }
    }
}

// The path of a formatted key below its root, its empty parts (a doubled or trailing
// separator, a placeholder with no value) dropped: empty for a root alone, however spelt.
std::string PathBelowRoot(const std::string& formatted)
{
    std::string below;
    for (size_t cut = formatted.find('\\'); cut != std::string::npos;) {
        const size_t next = formatted.find('\\', cut + 1);
        const std::string part = formatted.substr(cut + 1, next == std::string::npos ? next : next - cut - 1);
        if (!part.empty())
            below += (below.empty() ? "" : "\\") + part;
        cut = next;
    }
    return below;
}

}  // namespace

int IsDynamicRegValue(char* name, size_t size, const char* text)
{
    const char* open = std::strchr(text, '<');
    if (!open || size == 0)
        return 0;
    const char* start = open + 1;
    size_t length = std::strcspn(start, ">");
    if (length >= size)
        length = size - 1;
    std::memcpy(name, start, length);
    name[length] = 0;
    for (const char* known : kDynamicNames) {
        if (std::strcmp(name, known) == 0)
            return 1;
    }
    return 0;
}

int StringToKeyBase(const char* rootName)
{
    static const struct {
        const char* name;
        int root;
    } kRoots[] = {{"HKEY_CLASSES_ROOT", 0}, {"HKEY_CURRENT_USER", 2},     {"HKEY_LOCAL_MACHINE", 1},
                  {"HKEY_USERS", 3},        {"HKEY_PERFORMANCE_DATA", 4}, {"HKEY_CURRENT_CONFIG", 5}};
    for (const auto& entry : kRoots) {
        if (std::strcmp(rootName, entry.name) == 0)
            return entry.root;
    }
    return 0;
}

bool WYNInstallApp::FormatRegString(WYNString& out, const WCHAR* in, bool keyPath) const
{
    // The registry holds the install source with backslashes for separators; the folder
    // itself stays a POSIX path everywhere else.
    WYNString source = strInstallSrc;
    source.Replace(u'/', u'\\');
    WYNString result;
    const WCHAR* p = in;
    while (*p) {
        if (*p != u'<') {
            result += *p++;
            continue;
        }
        const WCHAR* start = ++p;
        while (*p && *p != u'>')
            ++p;
        const WYNString name(start, int(p - start));
        const bool atEnd = *p == 0;
        if (!atEnd)
            ++p;
        const struct {
            const char16_t* name;
            const WYNString& text;
        } placeholders[] = {
            {u"COMPANY", strCompany},       {u"USERNAME", strUserName},       {u"INSTALLDST", strDestination},
            {u"EXENAME", strExeName},       {u"KEYREGNAME", strKeyRegName},   {u"INSTALLSRC", source},
            {u"LONGAPPNAME", strLongAppName}, {u"VERSION", strVersion},
        };
        WYNString value;  // an unknown name vanishes
        for (const auto& placeholder : placeholders)
            if (name == placeholder.name)
                value = placeholder.text;
        if (name == u"LANGUAGE") {
            char language[16] = "";
            LangToISO(nLanguage, language);
            value = language;
        }
        // A value must not add components to the key path it is put in, but for the
        // product's own name, whose separators nest its keys.
        if (keyPath && value.Find(u'\\') >= 0 && name != u"LONGAPPNAME")
            return false;
        result += value;
        if (atEnd)
            break;
    }
    if (result.GetLength() >= kRegTextSize)
        return false;
    out = result;
    return true;
}

WYNString WYNInstallApp::RegistryFolder() const
{
    WCHAR folder[kFolderBufferSize] = {};
    WYNGetOSDirectory(folder, kFolderBufferSize);
    WYNString path(folder);
    path.Replace(u'\\', u'/');
    return path;
}

const WCHAR* WYNInstallApp::RegistryBase() const
{
    return config.useRegistryFile ? static_cast<const WCHAR*>(strRegFile) : nullptr;
}

// Opens (or creates) every component of the formatted path under its root; the formatted
// path (260 bytes) goes to formatted. Roots other than the registry's two sections have no
// key of their own there, so their paths fail rather than land somewhere else.
bool WYNInstallApp::OpenKeyPath(const char* keyPath, bool create, int64_t* key,
                                char* formatted, std::vector<RegChange>* made) const
{
    WYNString path;
    std::string text;
    if (!FormatRegString(path, WYNString(keyPath), true) || !FitsRegField(path, text))
        return false;
    std::memcpy(formatted, text.c_str(), text.size() + 1);

    size_t cut = text.find('\\');
    const int root = StringToKeyBase(text.substr(0, cut).c_str());
    if (root != HKEY_CLASSES_ROOT && root != HKEY_LOCAL_MACHINE)
        return false;
    HKEY current = root;
    while (cut != std::string::npos) {
        const size_t next = text.find('\\', cut + 1);
        const std::string component =
            text.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
        cut = next;
        if (component.empty())
            continue;
        HKEY opened = 0;
        if (WYNRegOpenKeyEx(current, component.c_str(), 0, 9, &opened, RegistryBase()) != 0) {
            if (!create || WYNRegOpenKeyEx(current, component.c_str(), 0, 6, &opened, RegistryBase()) != 0)
                return false;
            if (made)
                made->push_back({root, PathBelowRoot(text.substr(0, next))});
        }
        current = opened;
    }
    *key = current;
    return true;
}

int WYNInstallApp::InstallRegKeys(int64_t* textBytes)
{
    if (textBytes)
        *textBytes = 0;
    // A product that starts its own file afresh keeps the earlier one for the undo: it is
    // one of the files the run replaced, and needs no undo of its keys.
    bool fresh = false;
    if (config.useRegistryFile && config.deleteRegistryFile && !strRegFile.IsEmpty() && !KeepRegistryFileAside(fresh))
        return 0;
    // The whole script is one change of the shared file: another installer's keys land
    // before or after it, never in between, and a script that fails leaves nothing. It is
    // the install's last step that a stop cancels, so a stop does not wait for its turn.
    if (WYNRegBeginChanges(RegistryBase(), FolderLock::kYieldToStop) != 0)
        return 0;
    std::vector<RegChange> changes;
    std::vector<std::string> uninstallKeys;
    const bool written = WriteRegKeys(changes, uninstallKeys);
    // What the keys held before goes into the run's record before they land: a kill from
    // here on leaves the next install to give them back, until the install is finished.
    const bool recorded = written && RecordRegChanges(fresh ? std::vector<RegChange>() : changes);
    const int cause = errno;
    if (WYNRegEndChanges(written && recorded, RegistryBase(), textBytes) != 0 || !written || !recorded) {
        if (!written)
            errno = 0;  // refused, not for want of room
        else if (!recorded)
            errno = cause;
        return 0;
    }
    aRegChanges.insert(aRegChanges.end(), changes.begin(), changes.end());
    m_regFileKept = m_regFileKept || fresh;
    for (const std::string& key : uninstallKeys)
        aUninstallKeys.Add(key.c_str());
    return 1;
}

bool WYNInstallApp::KeepRegistryFileAside(bool& kept)
{
    kept = false;
    RegBaseFile file(strRegFile);
    // A file that cannot be opened is not kept: the script's own open says why it fails.
    if (!file.OpenRegBase(true) || file.Missing())
        return true;
    if (!KeepAside(file.FullPath(), aInstalledFiles.Kept()))
        return false;
    kept = true;
    return true;
}

bool WYNInstallApp::RecordRegChanges(const std::vector<RegChange>& changes) const
{
    RunRecord& record = RunRecord::Current();
    std::string base;
    if (RegistryBase() && !WYNString(RegistryBase()).ToString(base))
        return false;
    if (!record.Add({"registry", RunRecord::BaseField(base)}))
        return false;
    for (const RegChange& change : changes) {
        const std::string root = std::to_string(change.root);
        if (!(change.name.empty() ? record.Add({"key", root, change.path})
                                  : record.Add({"value", root, change.existed ? "1" : "0", change.name, change.before,
                                                change.after, change.path})))
            return false;
    }
    return true;
}

bool WYNInstallApp::WriteRegKeys(std::vector<RegChange>& changes, std::vector<std::string>& uninstallKeys)
{
    for (int k = 0; k < config.registryKeys.GetSize(); ++k) {
        const Registre* entry = config.registryKeys[k];
        if (entry->windowsOnly)
            continue;
        char formatted[kRegTextSize];
        HKEY key = 0;
        if (!OpenKeyPath(entry->keyPath, true, &key, formatted, &changes))
            return false;
        const std::string below = PathBelowRoot(formatted);
        const int64_t root = StringToKeyBase(std::string(formatted, std::strcspn(formatted, "\\")).c_str());
        for (int v = 0; v < entry->values.GetSize(); ++v) {
            const RegData* value = entry->values[v];
            if (value->name == "<DEFAULT>")
                continue;
            std::string data;
            if (value->type == kRegDataText) {
                WYNString text;
                if (!FormatRegString(text, WYNString(value->text.c_str())) ||
                    !FitsRegField(text, data))
                    return false;
            } else {
                data = std::to_string(value->number);
            }
            RegChange change{root, below, value->name.c_str()};
            change.existed = ReadValue(key, value->name, RegistryBase(), change.before);
            change.after = data;
            if (WYNRegSetValueEx(key, value->name, 0, DWORD(value->type),
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 DWORD(data.size() + 1), RegistryBase()) != 0)
                return false;
            changes.push_back(std::move(change));
        }
        // A root section is never the product's to remove: other products' keys live in it.
        if (!entry->keepAtUninstall && !below.empty())
            uninstallKeys.push_back(formatted);
    }
    return true;
}

bool WYNInstallApp::RemoveRegKeys()
{
    if (aRegChanges.empty())
        return true;
    if (m_regFileKept) {  // they go as the earlier file comes back over theirs
        aRegChanges.clear();
        return true;
    }
    // Waits for its turn through a stop: the undo of a stopped install must not leave its
    // keys behind. What was undone is kept even when something was not; the changes stay
    // listed, so a later undo finds the rest (those already undone no longer match what was
    // written).
    if (UndoRegChanges(aRegChanges, RegistryBase(), FolderLock::kWaitThroughStop) != 0)
        return false;
    aRegChanges.clear();
    return true;
}

int WYNInstallApp::UndoRegChanges(const std::vector<RegChange>& changes, const WCHAR* base, FolderLock::Stops stops,
                                  int64_t* textBytes)
{
    if (changes.empty())
        return 0;
    if (const LONG result = WYNRegBeginChanges(base, stops))
        return errno ? errno : int(result);
    bool undone = true;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        // A value set on a root section has no path: the section is its key.
        HKEY key = HKEY(change->root);
        if (!change->path.empty() && WYNRegOpenKeyEx(HKEY(change->root), change->path.c_str(), 0, 9, &key, base) != 0)
            continue;  // the key is gone, and what the install put in it with it
        std::string now;
        if (change->name.empty()) {
            // A key made here goes when nothing is left in it: no value, no key below.
            char name[kRegTextSize];
            const DWORD nameSize = sizeof name;
            if (WYNRegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr, base) != 0)
                WYNRegDeleteKey(HKEY(change->root), change->path.c_str(), base);
        } else if (ReadValue(key, change->name.c_str(), base, now) && now == change->after) {
            const LONG result = change->existed
                                    ? WYNRegSetValueEx(key, change->name.c_str(), 0, REG_SZ,
                                                       reinterpret_cast<const BYTE*>(change->before.c_str()),
                                                       DWORD(change->before.size() + 1), base)
                                    : WYNRegDeleteValue(key, change->name.c_str(), base);
            undone = undone && result == 0;
        }
        WYNRegCloseKey(key, base);
    }
    if (WYNRegEndChanges(true, base, textBytes) != 0)
        return errno ? errno : EIO;
    return undone ? 0 : EIO;
}

void WYNInstallApp::RetrieveCurrentRegKeyValues()
{
    for (int k = 0; k < config.registryKeys.GetSize(); ++k) {
        const Registre* entry = config.registryKeys[k];
        if (entry->windowsOnly)
            continue;
        char formatted[kRegTextSize];
        HKEY key = 0;
        if (!OpenKeyPath(entry->keyPath, false, &key, formatted))
            return;
        for (int v = 0; v < entry->values.GetSize(); ++v) {
            const RegData* value = entry->values[v];
            char placeholder[kRegTextSize];
            if (value->type != kRegDataText ||
                !IsDynamicRegValue(placeholder, sizeof placeholder, value->text))
                continue;
            for (DWORD index = 0;; ++index) {
                char name[kRegTextSize] = "";
                BYTE data[kRegTextSize] = "";
                const DWORD nameSize = sizeof name, dataSize = sizeof data;
                DWORD type = 0;
                if (WYNRegEnumValue(key, index, name, &nameSize, nullptr, &type, data, &dataSize,
                                    RegistryBase()) != 0)
                    break;
                if (strcasecmp(name, value->name) != 0)
                    continue;
                const WYNString found(reinterpret_cast<const char*>(data));
                const std::string which = placeholder;
                if (config.prefillCompany && which == "COMPANY")
                    strCompany = found;
                else if (config.prefillUserName && which == "USERNAME")
                    strUserName = found;
                else if (config.prefillDestination &&
                         (which == "INSTALLDST" || which == "QIXFOLDERPATH") && !found.IsEmpty())
                    strDestination = found;
                break;
            }
        }
    }
}
