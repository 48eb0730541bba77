/*
 * Produces config.ini text from LoadFileParams by emitting fixed sections in a fixed order through
 * IniBuilder. IniBuilder gathers one line's words, checks each text before quoting it, and appends
 * the line with CRLF when End is called. Any text the reader could not carry is thrown as Refused
 * from inside a helper. WriteConfigIni catches it, turns it into the error string and leaves out
 * untouched. Groups and setup types are written as indices into the folder and group lists, found
 * by comparing pointers.
 */
#include "ConfigWriter.h"

#include <cstring>
#include <stdexcept>

namespace wynpack {

namespace {

constexpr size_t kLineLimit = 4000;
constexpr unsigned char kCrEscape = 0x0E, kLfEscape = 0x0B, kQuoteStandIn = 0xA4;

// Thrown by the writers below and caught in WriteConfigIni; its own type keeps these messages
// apart from other runtime errors.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class IniBuilder {
public:
    // A quoted text. room is the field's size with its terminator.
    IniBuilder& Text(const char* field, const std::string& value, size_t room = 260)
    {
        // A value of room bytes or more would not fit with its terminator: with room 260, 259
        // bytes pass and 260 are refused.
        if (value.size() >= room)
            throw Refused(std::string(field) + ": longer than " + std::to_string(room - 1) + " bytes");
        for (unsigned char c : value)
            if (c == '"' || c == '\r' || c == '\n' || c == 0)
                throw Refused(std::string(field) + ": holds a quote, a line end or a NUL");
        if (value == "{")
            throw Refused(std::string(field) + ": \"{\" would end the line's values");
        // Every text gets a blank before it, even at the start of a line, so a line that begins
        // with a text begins with a blank.
        line_ += " \"" + value + "\"";
        return *this;
    }
    // A name or shortcut text: line ends travel as escape bytes.
    IniBuilder& EscapedText(const char* field, std::string value, size_t room = 260)
    {
        for (char& c : value) {
            if (c == char(kCrEscape) || c == char(kLfEscape))
                throw Refused(std::string(field) + ": holds an escape byte (0x0E or 0x0B)");
            // The check comes first, so CR becomes 0x0E and LF becomes 0x0B only in texts that
            // held neither byte; the value handed to Text has no line end left.
            if (c == '\r')
                c = char(kCrEscape);
            else if (c == '\n')
                c = char(kLfEscape);
        }
        return Text(field, value, room);
    }
    // Options 35 and 36: double quotes travel as 0xA4.
    IniBuilder& QuotedCommand(const char* field, std::string value)
    {
        for (char& c : value) {
            if (static_cast<unsigned char>(c) == kQuoteStandIn)
                throw Refused(std::string(field) + ": holds the byte 0xA4, which stands for a quote");
            if (c == '"')
                c = char(kQuoteStandIn);
        }
        // Commands get a 2000-byte field, so a long one is limited mostly by the 4000-byte line.
        return Text(field, value, 2000);
    }
    IniBuilder& Word(const std::string& word)
    {
        // The first word of a line has no blank before it.
        line_ += (line_.empty() ? "" : " ") + word;
        return *this;
    }
    IniBuilder& Int(long long value) { return Word(std::to_string(value)); }
    void End()
    {
        // The limit covers the whole line, with its quotes and blanks; the message quotes only the
        // line's first 40 bytes.
        if (line_.size() >= kLineLimit)
            throw Refused("a line of " + std::to_string(line_.size()) + " bytes (the limit is " +
                          std::to_string(kLineLimit - 1) + "): " + line_.substr(0, 40) + "...");
        out_ += line_ + "\r\n";
        line_.clear();
    }
    IniBuilder& Start(const char* label) { return Word(label); }
    std::string& Out() { return out_; }

private:
    std::string line_;
    std::string out_;
};

// Finds the position of item in list by pointer identity, not by name; an item missing from the
// list refuses the whole file.
int IndexOf(const WYNArray<Dossier*>& list, const Dossier* item)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == item)
            return i;
    throw Refused("a group names a folder that is not in the folder list");
}

int IndexOf(const WYNArray<Groupe*>& list, const Groupe* item)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == item)
            return i;
    throw Refused("a setup type names a group that is not in the group list");
}

const char* PlatformWord(int platform)
{
    // Any value other than the PC and both constants is written as platformMac.
    return platform == kPlatformPC ? "platformPC"
                                   : platform == kPlatformBoth ? "platformPCMAC" : "platformMac";
}

void WriteFolder(IniBuilder& b, const Dossier& d)
{
    // A folder's part must lie in 1..9.
    if (d.part < 1 || d.part > 9)
        throw Refused("folder \"" + std::string(d.displayName.c_str()) + "\": part " +
                      std::to_string(d.part) + " is outside 1..9");
    // The folder line ends with the counts of names and shortcuts and a {. The next line carries
    // the file names, then { }, then each shortcut as a name and target pair.
    b.Start("Folder").Int(0).Text("folder name", d.displayName.c_str())
        .Text("Windows group", d.windowsGroup.c_str())
        .Text("destination sub-path", d.destSubPath.c_str()).Text("tag", d.tag.c_str())
        .Word(d.inArchive ? "TRUE" : "FALSE").Word(PlatformWord(d.platform))
        .Text("source sub-path", d.sourceSubPath.c_str()).Int(d.windowsGroupMode)
        .Int(d.destArea).Int(uint32_t(d.archiveOffset)).Int(d.part).Int(d.size)
        .Int(d.names.GetSize()).Int(d.noCopy).Int(d.runAfter).Int(d.inclusionList).Int(d.disc)
        .Int(d.spare).Int(d.predecompressed).Int(d.shortcuts.GetSize()).Word("{");
    b.End();
    // All file names share one line with the shortcuts; each is a text whose CR and LF travel as
    // escape bytes.
    for (int i = 0; i < d.names.GetSize(); ++i)
        b.EscapedText("file name", d.names[i].path.c_str());
    b.Word("{").Word("}");  // the two words before the shortcuts; never a blank line
    // Shortcut names have a 300-byte field, and targets the default 260.
    for (int i = 0; i < d.shortcuts.GetSize(); ++i)
        b.EscapedText("shortcut name", d.shortcuts[i]->name.c_str(), 300)
            .EscapedText("shortcut target", d.shortcuts[i]->target.c_str());
    b.End();
}

void WritePathList(IniBuilder& b, const char* label, const WYNArray<FilePath>& list)
{
    // Writes a count line under the list's label, then one Path line per entry; the label also
    // serves as the field name in messages.
    b.Start(label).Int(list.GetSize()).End();
    for (int i = 0; i < list.GetSize(); ++i)
        b.Start("Path").Int(0).Text(label, list[i].path.c_str()).End();
}

void WriteRegistry(IniBuilder& b, const WYNArray<Registre*>& keys)
{
    b.Start("Registry").End();
    for (int k = 0; k < keys.GetSize(); ++k) {
        const Registre& key = *keys[k];
        std::string path = key.keyPath.c_str();
        // A ']' would close the bracketed key early, and a key holding ENDREGBASE could be taken
        // for the marker that ends the list.
        if (path.find(']') != std::string::npos || path.find("ENDREGBASE") != std::string::npos ||
            path.find_first_of("\r\n") != std::string::npos)
            throw Refused("registry key \"" + path + "\": holds ']', a line end or ENDREGBASE");
        b.Word("[" + path + "]");
        if (key.windowsOnly)
            b.Word("WINREG");
        if (key.keepAtUninstall)
            b.Word("DONTUNINSTALL");
        b.End();
        for (int v = 0; v < key.values.GetSize(); ++v) {
            const RegData& value = *key.values[v];
            b.Text("registry value name", value.name.c_str()).Int(value.type);
            // Text values are quoted, and every other type is written as its number.
            if (value.type == kRegDataText)
                b.Text("registry value", value.text.c_str());
            else
                b.Int(value.number);
            b.End();
        }
    }
    b.Word("[ENDREGBASE]").End();
}

void WriteOptions(IniBuilder& b, const LoadFileParams& p)
{
    // The header gives 37, the count of Option lines that follow.
    b.Start("Options").Int(0).Int(37).End();
    // An Option line holds only its value; number just labels the call, so only the order of the
    // lines tells the options apart. Options 5, 25 and 37 are always written as 0.
    auto flag = [&](int number, long long value) { b.Start("Option").Int(value).End(), (void)number; };
    auto text = [&](const char* field, const std::string& value) { b.Start("Option").Text(field, value).End(); };
    flag(1, p.altLicenceIntro);
    flag(2, p.centerPages);
    flag(3, p.option3);
    flag(4, p.offerLaunch);
    flag(5, 0);
    flag(6, p.useRegistryFile);
    text("registry file name (option 7)", p.registryFileName.c_str());
    flag(8, p.offerLoginItem);
    flag(9, p.userInfoPage);
    flag(10, p.userNameField);
    flag(11, p.companyField);
    flag(12, p.updateMode);
    text("option 13", p.option13Text.c_str());
    flag(14, p.updateThreshold);
    flag(15, p.deleteRegistryFile);
    text("option 16", p.option16Text.c_str());
    text("source sub-path (option 17)", p.sourceSubPath.c_str());
    flag(18, p.languagePage);
    flag(19, p.setupTypePage);
    text("key name (option 20)", p.keyName.c_str());
    flag(21, p.welcomePage);
    flag(22, p.licencePage);
    flag(23, p.copyFiles);
    flag(24, p.prefillFromEarlier);
    flag(25, 0);
    flag(26, p.prefillUserName);
    flag(27, p.prefillCompany);
    flag(28, p.prefillDestination);
    text("option 29", p.option29Text.c_str());
    text("option 30", p.option30Text.c_str());
    flag(31, p.setupTypeLayout);
    text("option 32", p.option32Text.c_str());
    text("option 33", p.option33Text.c_str());
    text("option 34", p.option34Text.c_str());
    // Options 35 and 36 carry double quotes as 0xA4.
    b.Start("Option").QuotedCommand("shell command (option 35)", p.shellCommand.c_str()).End();
    b.Start("Option").QuotedCommand("option 36", p.option36Text.c_str()).End();
    flag(37, 0);
    b.Start("End").End();
}

}  // namespace

bool WriteConfigIni(const LoadFileParams& p, std::string& out, std::string& error)
{
    try {
        IniBuilder b;
        // The sections follow a fixed order, starting with Version 2.01, and each count line comes
        // before the lines it counts.
        b.Start("Version").Word("2.01").End();
        b.Start("WindowsGroup").Text("Windows group", p.windowsGroup.c_str()).End();
        b.Start("Licence").Text("licence file", p.licenceFile.c_str()).End();
        b.Start("DefaultFolder").Text("default folder name", p.defaultFolderName.c_str()).End();
        b.Start("LongAppName").Text("long application name", p.longAppName.c_str()).End();
        b.Start("ExeName").Text("executable name", p.exeName.c_str()).End();
        b.Start("VersionText").Text("version text", p.versionText.c_str()).End();
        b.Start("Header7").Text("header text 7", p.headerText7.c_str()).End();
        b.Start("ArchiveName").Text("archive base name", p.archiveBaseName.c_str()).End();
        b.Start("Languages").Int(p.languageMask).End();
        b.Start("Line10").Int(p.line10Flag).End();
        b.Start("MultiPart").Int(p.multiPart).End();
        b.Start("Line12").Int(p.line12Value).End();
        b.Start("Folders").Int(p.folders.GetSize()).End();
        for (int i = 0; i < p.folders.GetSize(); ++i)
            WriteFolder(b, *p.folders[i]);

        b.Start("Groups").Int(p.groups.GetSize()).End();
        for (int i = 0; i < p.groups.GetSize(); ++i) {
            const Groupe& g = *p.groups[i];
            b.Start("Group").Text("group name", g.name.c_str()).Int(0).Int(g.languageMask)
                .Int(g.folders.GetSize()).Text("registry base name", g.registryBaseName.c_str())
                .Int(g.enabled).Int(g.selectedByDefault).Word("{");
            // A group lists its folders by index in p.folders, so every folder it names must be in
            // that list.
            for (int f = 0; f < g.folders.GetSize(); ++f)
                b.Int(IndexOf(p.folders, g.folders[f]));
            b.Word("}").End();
        }
        b.Start("SetupTypes").Int(p.setupTypes.GetSize()).End();
        for (int i = 0; i < p.setupTypes.GetSize(); ++i) {
            const InstallType& t = *p.setupTypes[i];
            b.Start("SetupType").Text("setup type name", t.name.c_str()).Int(0)
                .Int(t.groups.GetSize()).Word("{");
            // In the same way, a setup type lists its groups by index in p.groups.
            for (int g = 0; g < t.groups.GetSize(); ++g)
                b.Int(IndexOf(p.groups, t.groups[g]));
            b.Word("}").End();
        }
        WritePathList(b, "UninstallExtras", p.uninstallExtras);
        WritePathList(b, "FirstPaths", p.firstPaths);
        WritePathList(b, "SecondPaths", p.secondPaths);
        b.Start("Discs").Int(p.discs.GetSize()).End();
        for (int i = 0; i < p.discs.GetSize(); ++i)
            b.Start("Disc").Int(0).Text("disc name", p.discs[i].name.c_str())
                .Text("disc text", p.discs[i].secondText.c_str()).Int(p.discs[i].flag).End();
        WritePathList(b, "ThirdPaths", p.thirdPaths);
        b.Start("Parts").Int(p.parts.GetSize()).End();
        // Parts are numbered by their position, starting from 0.
        for (int i = 0; i < p.parts.GetSize(); ++i)
            b.Start("Part").Int(i).Int(p.parts[i]->shipped).Text("part URL", p.parts[i]->url.c_str()).End();
        WriteRegistry(b, p.registryKeys);
        WriteOptions(b, p);
        // out is set only here, after every line has passed its checks.
        out = std::move(b.Out());
        return true;
    } catch (const Refused& refused) {
        error = refused.what();
        return false;
    }
}

}  // namespace wynpack
