#include "ConfigReader.h"

#include "ConfigLexer.h"
#include "InstallPaths.h"
#include "WYNStdio.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Version thresholds; the version is read as a float and widened for each comparison.
const double kVersion2 = 2.0;
const double kVersionPredecompLine = 1.10001;
const double kVersionDiscList = 1.249999;
const double kVersionDiscExtras = 1.29;
const double kVersionDiscSix = 1.315;
const double kVersionDiscOne = 1.325;
const double kVersionDiscSecondText = 1.345555555;

const int kOptionCount = 37;

// The most memory a configuration's records may take. Each folder, group, setup type, file
// name, shortcut, path, disc, part and registry value the reader makes is charged its size
// (several kilobytes for a group, as its fixed text fields make it); a counted list is
// charged whole before its first record is made. No product comes near it (it holds some
// 23,000 folders or 6,000 groups); a file that asks for more is damaged, so whatever its
// counts claim, a read costs at most this much beyond the file itself.
const size_t kRecordBudget = size_t(32) << 20;

// The heading line put before an appended registry script when the file had none, so the
// file reads the same way the next time.
const char kRegistryHeading[] = "[REGBASE]\n";

// atoi that saturates instead of overflowing.
int ToInt(const char* word)
{
    long value = std::strtol(word, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

class ConfigParser {
public:
    ConfigParser(LoadFileParams& params, LoadFileReport& report, FILE* file)
        : m_params(params), m_report(report), m_file(file)
    {
    }
    ~ConfigParser()
    {
        if (m_file)
            std::fclose(m_file);
    }

    // False when the file ended before the options.
    bool ReadAll();

private:
    bool Line()
    {
        m_position = nullptr;
        if (!m_file || !ReadNextLineKeepTrailingComments(m_file, m_line, sizeof m_line))
            return false;
        m_position = m_line;
        return true;
    }
    // The next word into m_word; false (m_word unchanged) when the line has no more.
    bool Word()
    {
        m_position = ReadNextWord(m_position, m_word, sizeof m_word);
        return m_position != nullptr;
    }
    void Skip(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Word();
    }
    template <size_t N>
    bool Text(FixedText<N>& field)
    {
        m_position = ReadNextWord(m_position, field);
        return m_position != nullptr;
    }
    // A relative path that must stay inside its folder; an unsafe one is refused.
    template <size_t N>
    void SafePath(FixedText<N>& field)
    {
        if (Text(field) && IsUnsafeRelativePath(field)) {
            field.Clear();
            ++m_report.refusedPaths;
        }
    }
    void Int(int& field)
    {
        if (Word())
            field = ToInt(m_word);
    }
    void Bool(int& field)
    {
        if (Word())
            field = ToInt(m_word) != 0;
    }
    template <size_t N>
    bool HeaderText(FixedText<N>& field)
    {
        if (!Line())
            return false;
        Skip();
        Text(field);
        return true;
    }
    bool HeaderInt(int& field, bool isBool = false)
    {
        if (!Line())
            return false;
        Skip();
        isBool ? Bool(field) : Int(field);
        return true;
    }
    // "label count" line for a list of records of recordSize bytes each; false also when
    // the count is more than the lines left could hold or the records' budget could pay for.
    bool Count(int& count, size_t recordSize)
    {
        count = 0;
        if (!Line())
            return false;
        Skip();
        Int(count);
        return Spend(count, recordSize) && count <= LinesLeft();
    }
    // Takes count records of recordSize bytes from the budget; false (nothing taken) when
    // they would pass it.
    bool Spend(int count, size_t recordSize)
    {
        const size_t bytes = size_t(count > 0 ? count : 0) * recordSize;
        if (bytes > m_budgetLeft)
            return false;
        m_budgetLeft -= bytes;
        return true;
    }
    // How many more lines Line() would give. Each record takes one line, so a count past
    // this is damage, found before a record is made for each of the short lines there are.
    long LinesLeft()
    {
        const long at = m_file ? std::ftell(m_file) : -1;
        if (at < 0)
            return 0;
        long lines = 0;
        char scratch[kConfigLineSize];
        while (ReadNextLineKeepTrailingComments(m_file, scratch, sizeof scratch))
            ++lines;
        std::clearerr(m_file);
        return std::fseek(m_file, at, SEEK_SET) == 0 ? lines : 0;
    }
    template <class T>
    T* Indexed(const WYNArray<T*>& list)
    {
        if (!Word())
            return nullptr;
        int index = ToInt(m_word);
        if (index < 0 || index >= list.GetSize()) {
            ++m_report.badIndices;
            return nullptr;
        }
        return list[index];
    }

    bool ReadHeader(int& folderCount);
    bool ReadFolder();
    void ReadFolderOptionalValues(Dossier& folder, int& shortcutCount);
    bool ReadGroups();
    bool ReadSetupTypes();
    bool ReadOldShortcuts();
    bool ReadPathList(WYNArray<FilePath>& list, bool mustStayInside);
    bool ReadDiscs();
    bool ReadParts();
    bool ReadRegistry();
    bool AppendDefaultRegistry(bool headingWasRead);
    bool ReadOptions();
    void ReadOption(int number);

    LoadFileParams& m_params;
    LoadFileReport& m_report;
    FILE* m_file;
    double m_version = 0;
    char m_line[kConfigLineSize];
    char m_word[kConfigLineSize];
    const char* m_position = nullptr;
    size_t m_budgetLeft = kRecordBudget;
};

bool ConfigParser::ReadAll()
{
    if (!Line())
        return false;
    Skip();
    float version = 0;
    if (Word() && std::sscanf(m_word, "%f", &version) == 1)
        m_version = version;
    if (m_version < kVersion2)
        for (int i = 0; i < 3; ++i)
            if (!Line())
                return false;

    int folderCount = 0;
    if (!ReadHeader(folderCount) || !Spend(folderCount, sizeof(Dossier)) ||
        folderCount > LinesLeft())
        return false;

    // The folder a "predecomp" line names is marked once the folders are read.
    bool predecompLine = false;
    int predecompIndex = -1;
    if (m_version <= kVersionPredecompLine) {
        if (!Line())
            return false;
        predecompLine = Word() && std::strcmp(m_word, "predecomp") == 0 && Word();
        if (predecompLine)
            predecompIndex = ToInt(m_word);
    }
    for (int i = 0; i < folderCount; ++i)
        if (!ReadFolder())
            return false;
    if (predecompLine) {
        if (predecompIndex >= 0 && predecompIndex < m_params.folders.GetSize())
            m_params.folders[predecompIndex]->predecompressed = 1;
        else
            ++m_report.badIndices;
    }

    if (!ReadGroups() || !ReadSetupTypes())
        return false;
    if (m_version <= kVersionPredecompLine && !ReadOldShortcuts())
        return false;
    if (!ReadPathList(m_params.uninstallExtras, true))
        return false;
    if (m_version >= kVersion2 &&
        (!ReadPathList(m_params.firstPaths, false) || !ReadPathList(m_params.secondPaths, false)))
        return false;
    return ReadDiscs() && ReadPathList(m_params.thirdPaths, false) && ReadParts() &&
           ReadRegistry() && ReadOptions();
}

bool ConfigParser::ReadHeader(int& folderCount)
{
    LoadFileParams& p = m_params;
    if (!HeaderText(p.windowsGroup) || !HeaderText(p.licenceFile))
        return false;
    if (!Line())
        return false;
    Skip();
    SafePath(p.defaultFolderName);
    return HeaderText(p.longAppName) && HeaderText(p.exeName) && HeaderText(p.versionText) &&
           HeaderText(p.headerText7) && HeaderText(p.archiveBaseName) &&
           HeaderInt(p.languageMask) && HeaderInt(p.line10Flag, true) &&
           HeaderInt(p.multiPart, true) && HeaderInt(p.line12Value) && HeaderInt(folderCount);
}

bool ConfigParser::ReadFolder()
{
    if (!Line())
        return false;
    Dossier* folder = new Dossier;
    m_params.folders.Add(folder);
    Skip(2);
    Text(folder->displayName);
    Text(folder->windowsGroup);
    SafePath(folder->destSubPath);
    Text(folder->tag);
    if (Word())
        folder->inArchive = std::strcmp(m_word, "TRUE") == 0;
    if (Word())
        folder->platform = str2platform(m_word);
    Text(folder->sourceSubPath);
    Int(folder->windowsGroupMode);
    Int(folder->destArea);
    Int(folder->archiveOffset);
    Int(folder->part);
    if (folder->part < 1 || folder->part > 9) {
        // An archive has parts 1 to 9; any other number would index past the part list.
        folder->part = 1;
        ++m_report.badIndices;
    }
    Int(folder->size);
    int nameCount = 0, shortcutCount = 0;
    Int(nameCount);
    ReadFolderOptionalValues(*folder, shortcutCount);

    if (folder->windowsGroupMode == 1 && !m_params.windowsGroupSwitch) {
        char joined[2 * 260 + 2];
        if (folder->windowsGroup.IsEmpty())
            std::snprintf(joined, sizeof joined, "%s", m_params.windowsGroup.c_str());
        else
            std::snprintf(joined, sizeof joined, "%s\\%s", m_params.windowsGroup.c_str(),
                          folder->windowsGroup.c_str());
        folder->windowsGroup = joined;
    }

    if (!Line())
        return false;
    for (int i = 0; i < nameCount; ++i) {
        FilePath name;
        if (!Text(name.path))
            break;
        if (!Spend(1, sizeof(FilePath)))
            return false;
        RedoLineReturn(name.path.Buffer());
        folder->names.Add(name);
    }
    if (shortcutCount > 0) {
        Skip(2);
        for (int i = 0; i < shortcutCount; ++i) {
            ShortCut shortcut;
            if (!Text(shortcut.name) || !Text(shortcut.target))
                break;
            if (!Spend(1, sizeof(ShortCut)))
                return false;
            RedoLineReturn(shortcut.name.Buffer());
            RedoLineReturn(shortcut.target.Buffer());
            folder->shortcuts.Add(new ShortCut(shortcut));
        }
    }
    return true;
}

// Values older files may lack. Each is read while the word before it did not begin with
// "{": the word that does still counts for its slot (as 0) and ends them.
void ConfigParser::ReadFolderOptionalValues(Dossier& folder, int& shortcutCount)
{
    struct Optional {
        int* field;
        bool isBool;
    };
    const Optional optionals[] = {
        {&folder.noCopy, true},  {&folder.runAfter, true},        {&folder.inclusionList, true},
        {&folder.disc, false},   {&folder.spare, false},          {&folder.predecompressed, true},
        {&shortcutCount, false},
    };
    for (const Optional& optional : optionals) {
        if (!Word())
            return;
        int value = ToInt(m_word);
        *optional.field = optional.isBool ? value != 0 : value;
        if (m_word[0] == '{')
            return;
    }
}

bool ConfigParser::ReadGroups()
{
    int count;
    if (!Count(count, sizeof(Groupe)))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!Line())
            return false;
        Groupe* group = new Groupe;
        m_params.groups.Add(group);
        Skip();
        Text(group->name);
        Skip();
        Int(group->languageMask);
        int folderCount = 0;
        Int(folderCount);
        // After the registry base name come, while no "{" opens the indices, the enabled
        // and selected-by-default flags and the "{".
        if (Word() && std::strcmp(m_word, "{") != 0) {
            group->registryBaseName = m_word;
            if (IsUnsafeRelativePath(group->registryBaseName)) {
                group->registryBaseName.Clear();
                ++m_report.refusedPaths;
            }
            if (Word())
                group->enabled = std::strcmp(m_word, "{") == 0 ? 1 : ToInt(m_word) != 0;
            if (std::strcmp(m_word, "{") != 0 && Word()) {
                group->selectedByDefault =
                    std::strcmp(m_word, "{") == 0 ? 1 : ToInt(m_word) != 0;
                if (std::strcmp(m_word, "{") != 0)
                    Skip();
            }
        }
        group->selected = group->selectedByDefault;
        for (int j = 0; j < folderCount && m_position; ++j)
            if (Dossier* folder = Indexed(m_params.folders))
                group->folders.Add(folder);
    }
    return true;
}

bool ConfigParser::ReadSetupTypes()
{
    int count;
    if (!Count(count, sizeof(InstallType)))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!Line())
            return false;
        InstallType* setupType = new InstallType;
        m_params.setupTypes.Add(setupType);
        Skip();
        Text(setupType->name);
        Skip();
        int groupCount = 0;
        Int(groupCount);
        Skip();
        for (int j = 0; j < groupCount && m_position; ++j)
            if (Groupe* group = Indexed(m_params.groups))
                setupType->groups.Add(group);
    }
    return true;
}

bool ConfigParser::ReadOldShortcuts()
{
    int count;
    if (!Count(count, sizeof(ShortCut)))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!Line())
            return false;
        ShortCut shortcut;
        Skip();
        Text(shortcut.target);
        Text(shortcut.name);
        RedoLineReturn(shortcut.name.Buffer());
        RedoLineReturn(shortcut.target.Buffer());
        if (Dossier* folder = Indexed(m_params.folders))
            folder->shortcuts.Add(new ShortCut(shortcut));
    }
    return true;
}

bool ConfigParser::ReadPathList(WYNArray<FilePath>& list, bool mustStayInside)
{
    int count;
    if (!Count(count, sizeof(FilePath)))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!Line())
            return false;
        Skip(2);
        FilePath entry;
        if (!Text(entry.path))
            continue;
        if (mustStayInside && IsUnsafeRelativePath(entry.path))
            ++m_report.refusedPaths;
        else
            list.Add(entry);
    }
    return true;
}

bool ConfigParser::ReadDiscs()
{
    if (m_version < kVersionDiscList)
        return true;
    int count;
    if (!Count(count, sizeof(CDInfo)))
        return false;
    m_params.discs.RemoveAll();
    for (int i = 0; i < count; ++i) {
        if (!Line())
            return false;
        CDInfo disc;
        Skip(2);
        Text(disc.name);
        if (m_version >= kVersion2) {
            Text(disc.secondText);
            if (m_version > kVersion2)
                Bool(disc.flag);
        } else if (m_version >= kVersionDiscExtras) {
            Skip(3);
            if (m_version > kVersionDiscSix)
                Skip(6);
            if (m_version > kVersionDiscOne)
                Skip();
            if (m_version > kVersionDiscSecondText)
                Text(disc.secondText);
        }
        m_params.discs.Add(disc);
    }
    return true;
}

bool ConfigParser::ReadParts()
{
    m_params.DeleteParts();
    int count;
    if (!Count(count, sizeof(Zipinfo)))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!Line())
            return false;
        Zipinfo* part = new Zipinfo;
        m_params.parts.Add(part);
        Skip(2);
        Bool(part->shipped);
        Text(part->url);
    }
    return true;
}

bool ConfigParser::ReadRegistry()
{
    m_params.DeleteRegistryKeys();
    bool heading = Line();
    bool headingWasReal = heading && !IsBlankOrCommentLine(m_line);
    if (!heading || !Line()) {
        if (!AppendDefaultRegistry(headingWasReal))
            return false;
    }
    for (;;) {
        if (std::strstr(m_line, "[ENDREGBASE]"))
            break;
        const char* open = std::strchr(m_line, '[');
        const char* close = open ? std::strchr(open + 1, ']') : nullptr;
        if (!close)
            break;  // the script ends here; the options header follows
        if (!Spend(1, sizeof(Registre)))
            return false;
        Registre* key = new Registre;
        key->keyPath.Set(open + 1, size_t(close - open - 1));
        key->windowsOnly = std::strstr(close, "WINREG") != nullptr;
        key->keepAtUninstall = std::strstr(close, "DONTUNINSTALL") != nullptr;
        for (;;) {
            if (!Line()) {
                delete key;
                return false;
            }
            if (m_line[0] == '[')
                break;
            if (!Spend(1, sizeof(RegData))) {
                delete key;
                return false;
            }
            RegData* value = new RegData;
            key->values.Add(value);
            Text(value->name);
            Int(value->type);
            if (value->type == kRegDataText)
                Text(value->text);
            else
                Int(value->number);
        }
        m_params.registryKeys.Add(key);
    }
    return true;
}

// Appends the default script at the end of the file and leaves its first key line in
// m_line. A file whose last line has no end gets one first, so the script never joins it.
bool ConfigParser::AppendDefaultRegistry(bool headingWasReal)
{
    std::fclose(m_file);
    m_file = WYNfopen(m_params.path.c_str(), "a+");
    if (!m_file || std::fseek(m_file, 0, SEEK_END) != 0)
        return false;
    long end = std::ftell(m_file);
    if (end < 0)
        return false;
    bool endsLine = true;
    if (end > 0) {
        std::fseek(m_file, end - 1, SEEK_SET);
        int last = std::getc(m_file);
        endsLine = last == '\n' || last == '\r';
    }
    std::fseek(m_file, 0, SEEK_END);
    bool written = (endsLine || std::fputc('\n', m_file) != EOF) &&
                   (headingWasReal || std::fputs(kRegistryHeading, m_file) != EOF) &&
                   std::fputs(kDefaultRegistryScript, m_file) != EOF &&
                   std::fflush(m_file) == 0;
    if (!written)
        return false;
    long start = end + (endsLine ? 0 : 1);
    if (std::fseek(m_file, start, SEEK_SET) != 0)
        return false;
    if (!headingWasReal && !Line())
        return false;
    return Line();
}

bool ConfigParser::ReadOptions()
{
    if (!Line())
        return false;
    Skip(2);
    int count = 0;
    Int(count);
    for (int number = 1; number <= count && number <= kOptionCount; ++number) {
        if (!Line())
            return false;
        Skip();
        ReadOption(number);
    }
    Line();
    return true;
}

void ConfigParser::ReadOption(int number)
{
    LoadFileParams& p = m_params;
    switch (number) {
    case 1: Bool(p.altLicenceIntro); break;
    case 2: Bool(p.centerPages); break;
    case 3: Bool(p.option3); break;
    case 4: Bool(p.offerLaunch); break;
    case 6: Bool(p.useRegistryFile); break;
    case 7: SafePath(p.registryFileName); break;
    case 8: Bool(p.offerLoginItem); break;
    case 9: Bool(p.userInfoPage); break;
    case 10: Bool(p.userNameField); break;
    case 11: Bool(p.companyField); break;
    case 12: Bool(p.updateMode); break;
    case 13: Text(p.option13Text); break;
    case 14: Int(p.updateThreshold); break;
    case 15: Bool(p.deleteRegistryFile); break;
    case 16: Text(p.option16Text); break;
    case 17: Text(p.sourceSubPath); break;
    case 18: Bool(p.languagePage); break;
    case 19: Bool(p.setupTypePage); break;
    case 20: Text(p.keyName); break;
    case 21: Bool(p.welcomePage); break;
    case 22: Bool(p.licencePage); break;
    case 23: Bool(p.copyFiles); break;
    case 24: Bool(p.prefillFromEarlier); break;
    case 26: Bool(p.prefillUserName); break;
    case 27: Bool(p.prefillCompany); break;
    case 28: Bool(p.prefillDestination); break;
    case 29: Text(p.option29Text); break;
    case 30: Text(p.option30Text); break;
    case 31: Int(p.setupTypeLayout); break;
    case 32: Text(p.option32Text); break;
    case 33: Text(p.option33Text); break;
    case 34: Text(p.option34Text); break;
    case 35:
        if (Text(p.shellCommand))
            ReplaceQuotes(p.shellCommand.Buffer());
        break;
    case 36:
        if (Text(p.option36Text))
            ReplaceQuotes(p.option36Text.Buffer());
        break;
    default: break;  // 5, 25 and 37 are read and ignored
    }
}

}  // namespace

int LoadFile(LoadFileParams* params, LoadFileReport* report)
{
    LoadFileReport scratch;
    LoadFileReport& out = report ? *report : scratch;
    out = LoadFileReport();
    ReplaceAnti(params->path.Buffer());
    FILE* file = WYNfopen(params->path.c_str(), "r");
    if (!file)
        return 0;
    ConfigParser parser(*params, out, file);
    out.complete = parser.ReadAll();
    return 1;
}
