/*
 * Gives each test its own simulated root and the file helpers tests use against it. A googletest
 * listener, appended once by InstallRootListener, makes a fresh temporary folder before each test
 * and publishes it in MACSIM_ROOT and gRoot. It removes the folder after the test. The path
 * helpers map simulated paths into that folder through macsim::HostPath, so they mean something
 * only between those two events. The other helpers read, write, copy and list host files and
 * committed fixtures; the folder-walking helpers use error codes and come back with what they
 * found.
 */
#include "TestRoot.h"

#include "MacsimRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace wyntest {
namespace {

// gRoot is empty outside a test. Root() returns a reference to it, so a held reference sees it
// cleared when the test ends.
std::string gRoot;

// Gives each test a fresh MACSIM_ROOT and removes it when the test ends.
class RootListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        fs::path base = fs::temp_directory_path();
        std::string pattern = (base / "wyntest-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then names the folder it made. Without a
        // root no test could run on its own, so failure aborts the whole run.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        // The canonical form has no symbolic links or "..", and it is what both Root() and
        // MACSIM_ROOT hold.
        gRoot = fs::canonical(pattern).string();
        setenv("MACSIM_ROOT", gRoot.c_str(), 1);
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::error_code ec;
        // Owner permissions are added back first, so that a folder a test made unreadable or
        // unwritable does not stop remove_all. Errors from both calls are ignored.
        fs::permissions(gRoot, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(gRoot, ec);
        // A root that no test owns: anything written now lands in a folder that is absent.
        setenv("MACSIM_ROOT", "/nonexistent-macsim-root", 1);
        gRoot.clear();
    }
};

}  // namespace

void InstallRootListener()
{
    testing::UnitTest::GetInstance()->listeners().Append(new RootListener);
}

const std::string& Root() { return gRoot; }

std::string HostPath(const std::string& macPath)
{
    std::string host;
    // A bad path records a non-fatal failure, and the caller goes on with whatever host holds.
    if (!macsim::HostPath(macPath, host))
        ADD_FAILURE() << "not an absolute simulated path: " << macPath;
    return host;
}

void WriteFile(const std::string& macPath, const std::string& bytes)
{
    fs::path host = HostPath(macPath);
    fs::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // An ASSERT in a void helper returns from the helper only; the calling test continues unless
    // it checks for fatal failures.
    ASSERT_TRUE(out.good()) << "cannot write " << host;
}

void LayHostFile(const std::string& hostSource, const std::string& macPath)
{
    fs::path host = HostPath(macPath);
    fs::create_directories(host.parent_path());
    std::error_code ec;
    // overwrite_existing lets a test lay the same simulated path twice.
    fs::copy_file(hostSource, host, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << "cannot copy " << hostSource << " to " << host << ": " << ec.message();
}

std::string ReadHostFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream bytes;
    // An unopened file streams nothing, which gives the empty result the header promises.
    bytes << in.rdbuf();
    return bytes.str();
}

std::string ReadFile(const std::string& macPath) { return ReadHostFile(HostPath(macPath)); }

std::string FixturePath(const std::string& name)
{
    const char* dir = std::getenv("WYN_FIXTURES");
    // The environment, set by CTest or left as set by main, wins over the compiled-in fixture
    // folder.
    return std::string(dir ? dir : WYN_SOURCE_FIXTURES) + "/" + name;
}

std::vector<std::string> FixtureFiles(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(FixturePath(folder), ec)) {
        const std::string name = entry.path().filename().string();
        // The name must be strictly longer than the extension, so a file named just ".erm" is left
        // out. A missing folder sets ec and gives an empty list.
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(name);
    }
    // Directory order is unspecified, hence the sort.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ListTree(const std::string& hostFolder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(hostFolder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = fs::relative(it->path(), hostFolder).string();
        // The set sorts and removes duplicates. Symbolic links are listed without a trailing "/"
        // because the iterator does not follow them. For example, a folder a holding b.txt lists
        // as "a/" then "a/b.txt".
        names.insert(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
    }
    std::string out;
    for (const std::string& n : names)
        out += n + "\n";
    return out;
}

std::map<std::string, std::string> FilesBelow(const std::string& macFolder)
{
    std::map<std::string, std::string> files;
    const fs::path top = HostPath(macFolder);
    std::error_code ec;
    // Keys are relative to the folder, such as "Sub/f.txt", so two trees compare by shape and
    // bytes through FirstDifference.
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && !it->is_symlink())
            files[fs::relative(it->path(), top).string()] = ReadHostFile(it->path().string());
    return files;
}

std::string ItemsNamed(const std::string& prefix)
{
    std::string found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Root(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            found += it->path().string() + "\n";
    return found;
}

}  // namespace wyntest
