// Several products writing into one registry file, from a fresh file and from files earlier
// installs left: after every write each key reads back its own values, through this
// emulation and through a reader that keeps no depth and takes the first key line of each
// name; missing keys stay missing and their reads change nothing.
#include "TestRoot.h"
#include "WYNRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kFile = "/Library/Preferences/WYN.reg";
const char kMissing[] = "missing";

HKEY Open(const std::string& path, DWORD access)
{
    HKEY key = -1;
    return WYNRegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key) == 0 ? key : -1;
}

// "name=data;" for every value of a key under $MACHINE$, or kMissing.
std::string Values(const std::string& path)
{
    HKEY key = Open(path, 9);
    if (key < 0)
        return kMissing;
    std::string out;
    char name[64], data[256];
    const DWORD nameSize = sizeof name, dataSize = sizeof data;
    for (DWORD i = 0; WYNRegEnumValue(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                                      &dataSize) == 0;
         ++i)
        out += std::string(name) + "=" + data + ";";
    WYNRegCloseKey(key);
    return out;
}

// The same as a reader that records no depth sees it: from "$MACHINE$", the first line
// further on that is the key line of each name in turn (the line cut after its last ']'),
// then the lines after it up to the first without a colon.
std::string FirstMatchValues(const std::string& text, const std::string& path)
{
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
    size_t i = 0;
    while (i < lines.size() && lines[i] != "$MACHINE$")
        ++i;
    for (size_t from = 0; from <= path.size();) {
        const size_t slash = std::min(path.find('\\', from), path.size());
        const std::string keyLine = "[" + path.substr(from, slash - from) + "]";
        from = slash + 1;
        for (++i; i < lines.size() && lines[i].substr(0, lines[i].rfind(']') + 1) != keyLine;)
            ++i;
        if (i == lines.size())
            return kMissing;
    }
    std::string out;
    for (++i; i < lines.size() && lines[i].find(':') != std::string::npos; ++i)
        out += lines[i].substr(0, lines[i].find(':')) + "=" + lines[i].substr(lines[i].find(':') + 1) + ";";
    return out;
}

struct Write {
    const char* path;  // under "SOFTWARE\Wyn software\"
    const char* name;
    const char* data;  // null: the value is deleted
};

struct Case {
    const char* name;
    const char* fixture;    // null: a fresh file
    const char* keptFrom;   // the fixture's lines from this one on are never touched
    std::vector<Write> before;  // the values the fixture holds
    std::vector<Write> writes;
    std::vector<const char*> missing;  // paths never written, read after every write
};

const std::string kBase = "SOFTWARE\\Wyn software\\";

const Case kCases[] = {
    {"two products", nullptr, nullptr, {}, {{"Product A\\1.0", "Name", "A"}, {"Product B\\1.0", "Name", "B"}},
     {"Product C\\1.0", "Product A\\1.0\\1.0"}},
    {"three products with same-named children, one grown after the others", nullptr, nullptr, {},
     {{"Product A\\1.0", "Name", "A"},
      {"Product B", "Owner", "B"},
      {"Product C\\1.0", "Name", "C"},
      {"Product B\\2.0", "Name", "B2"},
      {"Product A\\1.0\\Parts", "Count", "3"},
      {"Product B\\1.0", "Name", "B1"},
      {"Product C\\1.0", "Name", "C again"},
      {"Product B", "Owner", nullptr},
      {"Product A\\1.0", "Name", nullptr}},
     {"Product B\\Parts", "Product C\\1.0\\Parts", "Product D\\1.0", "Parts", "1.0"}},
    {"the installer's language beside a product", nullptr, nullptr, {},
     {{"Product A\\1.0", "Name", "A"}, {"installer\\1.0", "Language", "English"},
      {"Product A\\1.0", "Language", "French"}},
     {"installer\\1.0\\1.0", "Product B\\1.0"}},
    {"the installer's language beside an earlier product", "other-product.reg", "[Other Product]",
     {{"Other Product\\1.0", "Name", "Other"}},
     {{"installer\\1.0", "Language", "English"}, {"Product B\\1.0", "Name", "B"},
      {"installer\\1.0", "Language", "German"}},
     {"installer\\1.0\\1.0", "Product B\\Other Product", "Other Product\\2.0"}},
    {"two earlier products, each grown and a third added", "two-products.reg", nullptr,
     {{"Product A\\1.0", "Name", "A"}, {"Product B\\1.0", "Name", "B"}},
     {{"Product C\\1.0", "Name", "C"}, {"Product A\\2.0", "Name", "A2"}, {"Product B\\2.0", "Name", "B2"},
      {"Product B\\1.0", "Path", "/b"}, {"Product C\\1.0\\Sub", "x", "1"}},
     {"Product C\\2.0", "Product A\\2.0\\1.0", "Product D"}},
};

// The values every key written so far should have, in the "name=data;" form.
class Expected {
public:
    void Apply(const Write& w)
    {
        auto& values = keys_[kBase + w.path];
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == w.name; });
        if (it != values.end() && w.data)
            it->second = w.data;
        else if (w.data)
            values.emplace_back(w.name, w.data);
        else if (it != values.end())
            values.erase(it);
    }
    std::map<std::string, std::string> Texts() const
    {
        std::map<std::string, std::string> texts;
        for (const auto& [path, values] : keys_) {
            std::string& text = texts[path];
            for (const auto& [name, data] : values)
                text += name + "=" + data + ";";
        }
        return texts;
    }

private:
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> keys_;
};

TEST(RegistryReplay, ProductsSharingOneFileKeepTheirOwnKeys)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WYNDeleteRegBase();
        std::string fixture;
        if (c.fixture) {
            fixture = wyntest::ReadHostFile(wyntest::FixturePath(std::string("registry/") + c.fixture));
            ASSERT_FALSE(fixture.empty());
            wyntest::WriteFile(kFile, fixture);
        }
        Expected expected;
        for (const Write& w : c.before)
            expected.Apply(w);
        for (const Write& w : c.writes) {
            SCOPED_TRACE(std::string(w.path) + " " + w.name);
            HKEY key = Open(kBase + w.path, 6);
            ASSERT_GE(key, 2);
            if (w.data)
                ASSERT_EQ(0, WYNRegSetValueEx(key, w.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.data),
                                              DWORD(std::strlen(w.data) + 1)));
            else
                ASSERT_EQ(0, WYNRegDeleteValue(key, w.name));
            WYNRegCloseKey(key);
            expected.Apply(w);

            const std::string file = wyntest::ReadFile(kFile);
            for (const auto& [path, text] : expected.Texts()) {
                EXPECT_EQ(text, Values(path)) << path << "\n" << file;
                EXPECT_EQ(text, FirstMatchValues(file, path)) << path << " read by first match\n" << file;
            }
            for (const char* missing : c.missing)
                EXPECT_EQ(kMissing, Values(kBase + missing)) << missing << "\n" << file;
            EXPECT_EQ(file, wyntest::ReadFile(kFile)) << "reads changed the file";
        }
        // What the earlier install left stays as it was: its other section, and the keys
        // no write went to, byte for byte.
        if (c.fixture) {
            const std::string file = wyntest::ReadFile(kFile);
            EXPECT_EQ(0u, file.find(fixture.substr(0, fixture.find("[SOFTWARE]")))) << file;
            if (c.keptFrom) {
                EXPECT_NE(std::string::npos, file.find(fixture.substr(fixture.find(c.keptFrom)))) << file;
            }
        }
    }
}

}  // namespace
