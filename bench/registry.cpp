// The registry's cost against the values a product writes, in a file already holding many:
// a product's values written into a registry file of 200,000 lines (about 8 MB: 10,000
// other products of 20 lines each), then undone, for 2,000 values and for 200, the two rows
// side by side in alternating rounds (Rounds.h). Target: the 2,000-value row within 3x of
// the 200-value row, so the cost grows with values plus lines, not values times lines.
//
// Each row does the installer's work through the public registry calls: the install opens
// each key of its path one component under the other (made when missing), reads each
// value's earlier data by enumerating the key's values, sets the value and records the
// change, all in one series of changes; the undo takes the changes newest first in another
// series, opens the key, reads the value, deletes it (or sets its earlier data back) and
// removes a key it made once nothing is left in it. The product's values go 20 to a key.
// After each row the file must be the one it started from, byte for byte.
//
// Also timed, for what a call outside a series pays: one key looked up in that file.
//
// Everything lives in a temporary folder under WYN_BENCH_DIR (default /tmp), the simulated
// Mac, removed at the end; the first argument is the number of rounds (5). Any failure
// stops the run with a message and exit status 1.
#include "RegBaseFile.h"
#include "Rounds.h"
#include "WYNRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kOtherProducts = 10000;
constexpr int kLinesPerProduct = 20;  // two key lines and 18 values
constexpr int kValuesPerKey = 20;
const int kRows[] = {200, 2000};
constexpr double kTarget = 3;

std::string gRoot;
std::string gBase;  // the file as the round starts from it
std::map<std::string, std::vector<double>> gParts;  // install and undo times by row

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_registry: %s\n", what.c_str());
    std::filesystem::remove_all(gRoot);
    std::exit(1);
}

std::string BaseText()
{
    std::string text = "$ROOT$\r\n$MACHINE$\r\n[Software] #1\r\n";
    char line[96];
    for (int p = 0; p < kOtherProducts; ++p) {
        std::snprintf(line, sizeof line, "[Product %05d] #2\r\n[Settings] #3\r\n", p);
        text += line;
        for (int v = 0; v < kLinesPerProduct - 2; ++v) {
            std::snprintf(line, sizeof line, "Value%02d:/Applications/Product %05d/Data\r\n", v, p);
            text += line;
        }
    }
    return text;
}

void WriteFile(const std::string& text)
{
    RegBaseFile file(nullptr);
    if (!file.OpenRegBase(false))
        Fail("cannot open the registry file");
    file.SetText(text);
    if (!file.CloseRegBase())
        Fail("cannot write the registry file");
}

std::string ReadFile()
{
    RegBaseFile file(nullptr);
    if (!file.OpenRegBase(true))
        Fail("cannot read the registry file");
    return file.Text();
}

struct Change {
    std::string path;
    std::string name;  // empty for a key made
    bool existed = false;
    std::string before, after;
};

bool ReadValue(HKEY key, const char* wanted, std::string& data)
{
    std::vector<BYTE> value(1 << 16);
    for (DWORD index = 0;; ++index) {
        char name[260] = "";
        const DWORD nameSize = sizeof name, dataSize = DWORD(value.size());
        value[0] = 0;
        if (WYNRegEnumValue(key, index, name, &nameSize, nullptr, nullptr, value.data(), &dataSize) != 0)
            return false;
        if (std::strcmp(name, wanted) == 0) {
            data = reinterpret_cast<const char*>(value.data());
            return true;
        }
    }
}

HKEY OpenPath(const std::vector<std::string>& components, std::vector<Change>& changes)
{
    HKEY current = HKEY_LOCAL_MACHINE;
    std::string path;
    for (const std::string& component : components) {
        path += (path.empty() ? "" : "\\") + component;
        HKEY opened = 0;
        if (WYNRegOpenKeyEx(current, component.c_str(), 0, 9, &opened) != 0) {
            if (WYNRegOpenKeyEx(current, component.c_str(), 0, 6, &opened) != 0)
                Fail("cannot make key " + path);
            changes.push_back({path, "", false, "", ""});
        }
        current = opened;
    }
    return current;
}

std::vector<Change> Install(int values)
{
    std::vector<Change> changes;
    if (WYNRegBeginChanges() != 0)
        Fail("cannot begin the install's changes");
    for (int k = 0; k * kValuesPerKey < values; ++k) {
        char group[32];
        std::snprintf(group, sizeof group, "Group %03d", k);
        const std::vector<std::string> components = {"Software", "Bench Product", group};
        const HKEY key = OpenPath(components, changes);
        const std::string path = components[0] + "\\" + components[1] + "\\" + components[2];
        for (int v = 0; v < kValuesPerKey && k * kValuesPerKey + v < values; ++v) {
            char name[32], data[96];
            std::snprintf(name, sizeof name, "Value%02d", v);
            std::snprintf(data, sizeof data, "/Applications/Bench Product/Part %04d", k * kValuesPerKey + v);
            Change change{path, name, false, "", data};
            change.existed = ReadValue(key, name, change.before);
            if (WYNRegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), DWORD(std::strlen(data) + 1)) != 0)
                Fail("cannot set " + path + ":" + name);
            changes.push_back(std::move(change));
        }
        WYNRegCloseKey(key);
    }
    if (WYNRegEndChanges(true) != 0)
        Fail("cannot end the install's changes");
    return changes;
}

void Undo(const std::vector<Change>& changes)
{
    if (WYNRegBeginChanges() != 0)
        Fail("cannot begin the undo's changes");
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        HKEY key = 0;
        if (WYNRegOpenKeyEx(HKEY_LOCAL_MACHINE, change->path.c_str(), 0, 9, &key) != 0)
            continue;
        std::string now;
        if (change->name.empty()) {
            char name[260];
            const DWORD nameSize = sizeof name;
            if (WYNRegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != 0)
                WYNRegDeleteKey(HKEY_LOCAL_MACHINE, change->path.c_str());
        } else if (ReadValue(key, change->name.c_str(), now) && now == change->after) {
            const LONG result = change->existed
                                    ? WYNRegSetValueEx(key, change->name.c_str(), 0, REG_SZ,
                                                       reinterpret_cast<const BYTE*>(change->before.c_str()),
                                                       DWORD(change->before.size() + 1))
                                    : WYNRegDeleteValue(key, change->name.c_str());
            if (result != 0)
                Fail("cannot undo " + change->path + ":" + change->name);
        }
        WYNRegCloseKey(key);
    }
    if (WYNRegEndChanges(true) != 0)
        Fail("cannot end the undo's changes");
}

std::string Row(int values) { return std::to_string(values) + " values"; }

// A look-up outside a series reads the file whole: what one such call costs at this size.
double LookUpsOutsideASeries()
{
    WriteFile(gBase);
    constexpr int kLookUps = 20;
    const double seconds = benchrounds::Rounds::Time([] {
        for (int i = 0; i < kLookUps; ++i) {
            HKEY key = 0;
            char path[64];
            std::snprintf(path, sizeof path, "Software\\Product %05d\\Settings", i * (kOtherProducts / kLookUps));
            if (WYNRegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, 9, &key) != 0)
                Fail(std::string("cannot open ") + path);
            WYNRegCloseKey(key);
        }
    });
    return seconds / kLookUps;
}

double InstallAndUndo(int values)
{
    WriteFile(gBase);
    std::vector<Change> changes;
    const double install = benchrounds::Rounds::Time([&] { changes = Install(values); });
    const std::string installed = ReadFile();
    const double undo = benchrounds::Rounds::Time([&] { Undo(changes); });
    if (installed.size() <= gBase.size() || installed.find("[Bench Product] #2\r\n") == std::string::npos)
        Fail("the install of " + Row(values) + " did not land");
    if (ReadFile() != gBase)
        Fail("the undo of " + Row(values) + " did not give the file back as it was");
    gParts["install " + Row(values)].push_back(install);
    gParts["undo " + Row(values)].push_back(undo);
    return install + undo;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    gRoot = benchrounds::TempFolder("wyn-bench-reg");
    setenv("MACSIM_ROOT", gRoot.c_str(), 1);
    gBase = BaseText();
    std::printf("in %s; a file of %d lines (%.1f MB); %d alternating rounds\n", gRoot.c_str(),
                3 + kOtherProducts * kLinesPerProduct, double(gBase.size()) / 1e6, rounds);

    benchrounds::Rounds rows;
    for (int values : kRows)
        rows.Add("install and undo, " + Row(values), [values] { return InstallAndUndo(values); });
    rows.Add("one look-up outside a series", LookUpsOutsideASeries);
    rows.Run(rounds);

    std::printf("\ntimes, min / median / max:\n");
    rows.PrintTimes();
    for (const auto& part : gParts) {
        const benchrounds::Spread s = benchrounds::SpreadOf(part.second);
        std::printf("  %-44s %9.1f / %9.1f / %9.1f ms\n", part.first.c_str(), s.min * 1e3, s.median * 1e3,
                    s.max * 1e3);
    }
    std::printf("\nratios within each round, min / median / max:\n");
    const int small = kRows[0], large = kRows[std::size(kRows) - 1];
    const bool met = rows.PrintRatio(Row(large) + " / " + Row(small) + " into 200,000 lines",
                                     "install and undo, " + Row(large), "install and undo, " + Row(small), kTarget);
    std::printf("%s\n", met ? "all targets met" : "some targets missed");
    std::filesystem::remove_all(gRoot);
    return 0;
}
