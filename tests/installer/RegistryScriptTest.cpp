// The registry script: placeholders, root names, keys written into a fresh and into an
// existing registry file (compared byte for byte), hostile values, and reading back.
#include "InstallTestSupport.h"

#include "InstallerGlobals.h"
#include "MountTable.h"
#include "WYNRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

struct RegistryScript : InstallerTest {
    void SetUp() override
    {
        InstallerTest::SetUp();
        install.strCompany = "Acme";
        install.strUserName = "Ann Lee";
        install.strDestination = "/Applications/Demo";
        install.strExeName = "Demo";
        install.strKeyRegName = "DemoKey";
        install.strLongAppName = "Demo Product";
        install.strVersion = "1.0";
        install.nLanguage = 2;
        strInstallSrc = "/Volumes/CD1";
    }
};

TEST_F(RegistryScript, FormatRegStringFillsPlaceholders)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<LONGAPPNAME>\\<VERSION>", "Demo Product\\1.0"},
        {"by <COMPANY> for <USERNAME>", "by Acme for Ann Lee"},
        {"<INSTALLDST>\\<EXENAME>.exe", "/Applications/Demo\\Demo.exe"},
        {"<KEYREGNAME>|<INSTALLSRC>|<LANGUAGE>", "DemoKey|\\Volumes\\CD1|French"},
        {"a<Company>b", "ab"},             // names are exact, case included
        {"x<UNKNOWN>y<>z", "xyz"},         // unknown and empty names vanish
        {"head <VERSION", "head 1.0"},     // no '>': the replacement ends the text
        {"<<USERNAME>>", ">"},             // the name is "<USERNAME"
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const auto& c : cases) {
        WYNString out("unchanged");
        ASSERT_TRUE(install.FormatRegString(out, WYNString(c.in))) << c.in;
        EXPECT_EQ(out.ToString(), c.out) << c.in;
    }
    install.nLanguage = 3;  // not one language
    WYNString out;
    ASSERT_TRUE(install.FormatRegString(out, u"[<LANGUAGE>]"));
    EXPECT_EQ(out.ToString(), "[]");
}

TEST_F(RegistryScript, FormatRegStringRefusesWhatWouldBeCutOrReshapeAKey)
{
    WYNString out("kept");
    const std::string fits(259, 'x');
    EXPECT_TRUE(install.FormatRegString(out, WYNString(fits.c_str())));
    EXPECT_FALSE(install.FormatRegString(out, WYNString((fits + "<VERSION>").c_str())));
    install.strUserName = std::string(250, 'n').c_str();
    EXPECT_FALSE(install.FormatRegString(out, u"12345678901<USERNAME>"));
    EXPECT_EQ(out.GetLength(), 259);  // a refused result leaves the output alone

    install.strUserName = "Ann\\Evil";
    EXPECT_TRUE(install.FormatRegString(out, u"<USERNAME>"));             // as a value
    EXPECT_FALSE(install.FormatRegString(out, u"SOFTWARE\\<USERNAME>", true));  // in a key path
    strInstallSrc = "/Volumes/CD1";
    EXPECT_FALSE(install.FormatRegString(out, u"SOFTWARE\\<INSTALLSRC>", true));
}

// The product's own name may hold separators: they nest its keys, as the script's author
// wrote them into the name.
TEST_F(RegistryScript, TheProductNameNestsItsKeys)
{
    install.strLongAppName = "Wyn software\\Demo";
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\<LONGAPPNAME>\\<VERSION>", {{"Source", "<INSTALLSRC>"}});
    ASSERT_EQ(install.InstallRegKeys(), 1);
    EXPECT_EQ(ReadFile(RegistryFile()),
              "$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Wyn software] #2\r\n[Demo] #3\r\n[1.0] #4\r\n"
              "Source:\\Volumes\\CD1\r\n");
    EXPECT_EQ(Lines(install.aUninstallKeys), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn software\\Demo\\1.0|");
}

TEST(RegistryNames, IsDynamicRegValue)
{
    const struct {
        const char* text;
        int result;
        const char* name;
    } cases[] = {
        {"<COMPANY>", 1, "COMPANY"},       {"x <USERNAME> y", 1, "USERNAME"},
        {"<INSTALLDST>\\a", 1, "INSTALLDST"}, {"<QIXFOLDERPATH>", 1, "QIXFOLDERPATH"},
        {"<LANGUAGE", 1, "LANGUAGE"},      {"<KEYREGNAME>", 0, "KEYREGNAME"},
        {"<company>", 0, "company"},       {"a<>b", 0, ""},
        {"<VERSION><COMPANY>", 1, "VERSION"}, {"no placeholder", 0, "untouched"},
    };
    for (const auto& c : cases) {
        char name[32] = "untouched";
        EXPECT_EQ(IsDynamicRegValue(name, sizeof name, c.text), c.result) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
    }
    char small[5] = "";
    EXPECT_EQ(IsDynamicRegValue(small, sizeof small, "<INSTALLSRC>"), 0);
    EXPECT_STREQ(small, "INST");  // cut to the buffer, never past it
}

TEST(RegistryNames, StringToKeyBase)
{
    const struct {
        const char* name;
        int root;
    } cases[] = {
        {"HKEY_CLASSES_ROOT", 0}, {"HKEY_CURRENT_USER", 2},     {"HKEY_LOCAL_MACHINE", 1},
        {"HKEY_USERS", 3},        {"HKEY_PERFORMANCE_DATA", 4}, {"HKEY_CURRENT_CONFIG", 5},
        {"hkey_local_machine", 0}, {"HKEY_LOCAL_MACHINE ", 0},  {"", 0}, {"SOFTWARE", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToKeyBase(c.name), c.root) << c.name;
}

// The script every file test writes: a doubled separator, a kept key, a default value, a
// Windows-only key and a number.
void AddSampleScript(LoadFileParams& config)
{
    AddKey(config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn software\\<LONGAPPNAME>\\<VERSION>",
           {{"Company", "<COMPANY>"}, {"Name", "<USERNAME>"}, {"Path", "<INSTALLDST>"}});
    AddKey(config, "HKEY_CLASSES_ROOT\\\\.qix\\", {{"<DEFAULT>", "Qix Scene"}, {"Kind", "scene"}},
           /*keep*/ true);
    AddKey(config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Windows only", {{"x", "y"}}, false, true);
    AddKey(config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn software\\Counts", {});
    RegData* number = new RegData;
    number->name = "Runs";
    number->type = 4;
    number->number = -12;
    config.registryKeys[config.registryKeys.GetSize() - 1]->values.Add(number);
}

TEST_F(RegistryScript, KeysIntoAFreshFile)
{
    AddSampleScript(install.config);
    ASSERT_EQ(install.InstallRegKeys(), 1);
    EXPECT_EQ(ReadFile(RegistryFile()),
              "$ROOT$\r\n"
              "[.qix] #1\r\n"
              "Kind:scene\r\n"
              "$MACHINE$\r\n"
              "[SOFTWARE] #1\r\n"
              "[Wyn software] #2\r\n"
              "[Demo Product] #3\r\n"
              "[1.0] #4\r\n"
              "Company:Acme\r\n"
              "Name:Ann Lee\r\n"
              "Path:/Applications/Demo\r\n"
              "[Counts] #3\r\n"  // a new key comes after its older siblings
              "Runs:-12\r\n");
    EXPECT_EQ(Lines(install.aUninstallKeys),
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn software\\Demo Product\\1.0|"
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn software\\Counts|");
}

TEST_F(RegistryScript, KeysIntoAnExistingFile)
{
    WriteFile(RegistryFile(),
              "$ROOT$\r\n"
              "[Other]\r\n"
              "Keep:me\r\n"
              "$MACHINE$\r\n"
              "[SOFTWARE]\r\n"
              "[Wyn software]\r\n"
              "[Demo Product]\r\n"
              "[1.0]\r\n"
              "Name:Old Name\r\n"
              "Extra:stays\r\n");
    AddSampleScript(install.config);
    ASSERT_EQ(install.InstallRegKeys(), 1);
    EXPECT_EQ(ReadFile(RegistryFile()),
              "$ROOT$\r\n"
              "[.qix] #1\r\n"
              "Kind:scene\r\n"
              "[Other]\r\n"
              "Keep:me\r\n"
              "$MACHINE$\r\n"
              "[SOFTWARE]\r\n"
              "[Wyn software]\r\n"
              "[Counts] #3\r\n"  // ahead of the keys an earlier install left
              "Runs:-12\r\n"
              "[Demo Product]\r\n"
              "[1.0]\r\n"
              "Name:Ann Lee\r\n"  // replaced in place
              "Extra:stays\r\n"
              "Company:Acme\r\n"
              "Path:/Applications/Demo\r\n");
}

// Undone, the script leaves the file as it found it, whatever other products hold there;
// a script that fails half-way leaves nothing at all.
TEST_F(RegistryScript, AnUndoneScriptLeavesNoKeyOfItsOwn)
{
    const std::string before = "$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Wyn software] #2\r\n"
                               "[Other Product] #3\r\nPath:/Applications/Other\r\n"
                               "[Demo Product] #3\r\n[1.0] #4\r\nName:Earlier Name\r\n";
    WriteFile(RegistryFile(), before);
    AddSampleScript(install.config);
    ASSERT_EQ(install.InstallRegKeys(), 1);
    ASSERT_NE(ReadFile(RegistryFile()), before);
    ASSERT_TRUE(install.RemoveRegKeys());
    EXPECT_EQ(ReadFile(RegistryFile()), before);

    // A value another writer changed since, and a key it put under one made here, stay.
    ASSERT_EQ(install.InstallRegKeys(), 1);
    HKEY counts = 0, child = 0;
    ASSERT_EQ(WYNRegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wyn software\\Demo Product\\1.0", 0, 9, &counts), 0);
    ASSERT_EQ(WYNRegSetValueEx(counts, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("/Other"), 7), 0);
    ASSERT_EQ(WYNRegOpenKeyEx(HKEY_CLASSES_ROOT, ".qix\\Theirs", 0, 6, &child), 0);
    ASSERT_TRUE(install.RemoveRegKeys());
    EXPECT_EQ(ReadFile(RegistryFile()),
              "$ROOT$\r\n[.qix] #1\r\n[Theirs] #2\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Wyn software] #2\r\n"
              "[Other Product] #3\r\nPath:/Applications/Other\r\n"
              "[Demo Product] #3\r\n[1.0] #4\r\nName:Earlier Name\r\nPath:/Other\r\n");

    WriteFile(RegistryFile(), before);
    install.aUninstallKeys.RemoveAll();
    AddKey(install.config, "HKEY_USERS\\Demo", {{"a", "b"}});  // the script's last key fails
    EXPECT_EQ(install.InstallRegKeys(), 0);
    EXPECT_EQ(ReadFile(RegistryFile()), before);
    EXPECT_EQ(install.aUninstallKeys.GetSize(), 0);
}

// Values a script sets on a root section itself (a key path of the root alone) are undone
// as those of any key: a value it added goes, one it replaced gets its old data back.
TEST_F(RegistryScript, ValuesOnARootSectionAreUndoneToo)
{
    const std::string before = "$ROOT$\r\nShared:theirs\r\n$MACHINE$\r\nShared:theirs\r\n";
    // A root followed by empty parts only, a company left blank among them, is the root.
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT\\", "HKEY_LOCAL_MACHINE\\\\",
                             "HKEY_LOCAL_MACHINE\\<COMPANY>\\"}) {
        SCOPED_TRACE(root);
        install.strCompany = "";
        WriteFile(RegistryFile(), before);
        install.config.DeleteRegistryKeys();
        install.aUninstallKeys.RemoveAll();
        AddKey(install.config, root, {{"Owner", "<USERNAME>"}, {"Shared", "mine"}});
        ASSERT_EQ(install.InstallRegKeys(), 1);
        const std::string written = ReadFile(RegistryFile());
        ASSERT_NE(written.find("Shared:mine\r\nOwner:Ann Lee\r\n"), std::string::npos) << written;
        // The uninstall log never lists a root section for an uninstaller to remove.
        EXPECT_EQ(install.aUninstallKeys.GetSize(), 0);
        ASSERT_TRUE(install.RemoveRegKeys());
        EXPECT_EQ(ReadFile(RegistryFile()), before);
    }
}

// Two installers of different products writing the shared file at once, on a disk with a
// capacity: each script lands whole every time, and neither loses the other's keys.
TEST_F(RegistryScript, TwoProductsAtOnceKeepTheirKeys)
{
    ASSERT_EQ(macsim::MountTable::SetCapacity("/", 200000000), 0);
    AddSampleScript(install.config);
    ASSERT_EQ(install.InstallRegKeys(), 1);  // the first keys in place, for the others to go ahead of
    std::vector<pid_t> children;
    for (const char* product : {"Alpha", "Beta"}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            install.strLongAppName = product;
            int failures = 0;
            for (int i = 0; i < 40; ++i) {
                install.strVersion = std::to_string(i).c_str();
                failures += install.InstallRegKeys() == 1 ? 0 : 1;
            }
            std::fflush(nullptr);
            _exit(failures);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed scripts: " << WEXITSTATUS(status);
    }
    const std::string text = ReadFile(RegistryFile());
    for (const char* product : {"Alpha", "Beta"})
        for (int i = 0; i < 40; ++i) {
            HKEY key = 0;
            const std::string path = std::string("SOFTWARE\\Wyn software\\") + product + "\\" + std::to_string(i);
            ASSERT_EQ(WYNRegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, 9, &key), 0) << path << "\n" << text;
            char name[32], data[64];
            const DWORD nameSize = sizeof name, dataSize = sizeof data;
            ASSERT_EQ(WYNRegEnumValue(key, 2, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &dataSize), 0);
            EXPECT_STREQ(data, "/Applications/Demo") << path;
        }
}

TEST_F(RegistryScript, HostileOrUnmappableKeysFail)
{
    const struct {
        const char* what;
        const char* keyPath;
        const char* valueName;
        const char* valueText;
        const char* userName;
    } cases[] = {
        {"a root the registry has no section for", "HKEY_USERS\\SOFTWARE", "a", "b", "Ann"},
        {"a root alone of that kind", "HKEY_CURRENT_USER", "a", "b", "Ann"},
        {"a line break in a value", "HKEY_LOCAL_MACHINE\\SOFTWARE", "Name", "<USERNAME>",
         "Ann\r\n[Injected]"},
        {"a bracket in a key name", "HKEY_LOCAL_MACHINE\\<USERNAME>", "a", "b", "Ann]"},
        {"a separator in a key name", "HKEY_LOCAL_MACHINE\\SOFTWARE\\<USERNAME>", "a", "b",
         "Ann\\Evil"},
        {"a colon in a value name", "HKEY_LOCAL_MACHINE\\SOFTWARE", "a:b", "c", "Ann"},
        {"a value cut at 260 units", "HKEY_LOCAL_MACHINE\\SOFTWARE", "Name", "xx<USERNAME>",
         nullptr},
    };
    const std::string longName(258, 'n');
    for (const auto& c : cases) {
        WYNDeleteRegBase();
        install.config.DeleteRegistryKeys();
        install.aUninstallKeys.RemoveAll();
        install.strUserName = c.userName ? c.userName : longName.c_str();
        AddKey(install.config, c.keyPath, {{c.valueName, c.valueText}});
        EXPECT_EQ(install.InstallRegKeys(), 0) << c.what;
        EXPECT_EQ(install.aUninstallKeys.GetSize(), 0) << c.what;
        EXPECT_EQ(ReadFile(RegistryFile()).find("Injected"), std::string::npos) << c.what;
    }
}

TEST_F(RegistryScript, RegistryFileOptions)
{
    WriteFile(RegistryFile(), "$ROOT$\r\n$MACHINE$\r\n[Shared]\r\n");
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\Mine", {{"a", "b"}});
    install.config.useRegistryFile = 1;
    install.config.deleteRegistryFile = 1;

    install.strRegFile = "";  // no file of its own: the shared file is never deleted
    ASSERT_EQ(install.InstallRegKeys(), 1);
    EXPECT_NE(ReadFile(RegistryFile()).find("[Shared]"), std::string::npos);

    install.strRegFile = "Demo.reg";
    WriteFile(RegistryFile("Demo.reg"), "$ROOT$\r\n$MACHINE$\r\n[Stale]\r\n");
    ASSERT_EQ(install.InstallRegKeys(), 1);
    EXPECT_EQ(ReadFile(RegistryFile("Demo.reg")), "$ROOT$\r\n$MACHINE$\r\n[Mine] #1\r\na:b\r\n");

    install.strRegFile = "../Escape.reg";  // not a plain file name
    EXPECT_EQ(install.InstallRegKeys(), 0);

    install.config.useRegistryFile = 0;  // option 15 alone deletes nothing
    install.strRegFile = "Demo.reg";
    ASSERT_EQ(install.InstallRegKeys(), 1);
    EXPECT_NE(ReadFile(RegistryFile("Demo.reg")).find("[Mine]"), std::string::npos);
}

TEST_F(RegistryScript, RetrieveCurrentRegKeyValues)
{
    WriteFile(RegistryFile(),
              "$ROOT$\r\n$MACHINE$\r\n[SOFTWARE]\r\n[Demo Product]\r\n"
              "company:Old Co\r\nNAME:Old Name\r\nPath:/Old/Place\r\nQix:\r\n");
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\<LONGAPPNAME>",
           {{"Company", "<COMPANY>"}, {"Name", "by <USERNAME>"}, {"Path", "<INSTALLDST>"},
            {"Qix", "<QIXFOLDERPATH>"}});
    const struct {
        int company, user, destination;
        const char *expectCompany, *expectUser, *expectDestination;
    } cases[] = {
        {1, 1, 1, "Old Co", "Old Name", "/Old/Place"},
        {0, 1, 0, "Acme", "Old Name", "/Applications/Demo"},
        {0, 0, 0, "Acme", "Ann Lee", "/Applications/Demo"},
    };
    for (const auto& c : cases) {
        install.strCompany = "Acme";
        install.strUserName = "Ann Lee";
        install.strDestination = "/Applications/Demo";
        install.config.prefillCompany = c.company;
        install.config.prefillUserName = c.user;
        install.config.prefillDestination = c.destination;
        install.RetrieveCurrentRegKeyValues();
        EXPECT_EQ(install.strCompany.ToString(), c.expectCompany);
        EXPECT_EQ(install.strUserName.ToString(), c.expectUser);
        EXPECT_EQ(install.strDestination.ToString(), c.expectDestination);
    }

    // Read-back never creates keys, and a missing key ends the retrieval quietly.
    const std::string before = ReadFile(RegistryFile());
    install.config.DeleteRegistryKeys();
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing", {{"Company", "<COMPANY>"}});
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\<LONGAPPNAME>", {{"Company", "<COMPANY>"}});
    install.config.prefillCompany = 1;
    install.strCompany = "Acme";
    install.RetrieveCurrentRegKeyValues();
    EXPECT_EQ(install.strCompany.ToString(), "Acme");
    EXPECT_EQ(ReadFile(RegistryFile()), before);
}

}  // namespace
