/*
 * Chooses unused file names by building random names and claiming each one by creating its file
 * exclusively, and lists scratch files named after a given file. WYNGetTempFileName resolves the
 * temporary folder through WYNGetTempDirectory and passes it as the prefix to WYNGenerateFileName.
 * WYNGenerateFileName loops over RandomCharacters and CreateExclusive until a create succeeds.
 * ScratchPattern and NamedAfter share one tail and one length, so every name made from the pattern
 * is found again by ScratchFilesOf.
 */
#include "WYNTempFiles.h"

#include "Posix.h"
#include "WYNFile.h"
#include "WYNPath.h"
#include "WYNSystemFolders.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kTriesPerLength = 10;

// Characters from the kernel's generator; a name is never predictable from the time.
std::u16string RandomCharacters(int count)
{
    std::u16string out;
    while (int(out.size()) < count) {
        unsigned char bytes[32];
        ssize_t n = ::getrandom(bytes, sizeof bytes, 0);
        for (ssize_t i = 0; i < n && int(out.size()) < count; ++i)
            if (bytes[i] < 248)  // 4 × 62: keeps every character equally likely
                out += char16_t(kAlphabet[bytes[i] % 62]);
    }
    return out;
}

// Creates the file exclusively: 0 on success, else the errno value.
int CreateExclusive(const std::u16string& path)
{
    std::u16string full;
    std::string utf8;
    if (!WYNMakeFullPath(path.c_str(), full))
        return ENAMETOOLONG;
    ConvertToMacFS(full.data());
    if (!WYNPathToUTF8(full, utf8))
        return EINVAL;
    // O_EXCL makes an existing name fail with EEXIST, which the caller takes as a cue to try
    // another name; the file is closed at once and left empty.
    int fd = macsim::open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

}  // namespace

int WYNGenerateFileName(WCHAR* out, int size, const WCHAR* prefixPath, const WCHAR* suffix, int n)
{
    if (!out || size <= 0 || !prefixPath)
        return 0;
    out[0] = 0;
    // Example: n = 4 tries lengths 4, 5 and 6, ten names each; n = 8 tries length 8 only; n of 0
    // or less starts at 1.
    for (int length = std::max(n, 1);; ++length) {
        for (int attempt = 0; attempt < kTriesPerLength; ++attempt) {
            std::u16string name = prefixPath + RandomCharacters(length) + (suffix ? suffix : u"");
            std::replace(name.begin(), name.end(), u'/', u'\\');
            // A name too long for the output stops the search at once, before any file is created.
            if (name.size() + 1 > size_t(size))
                return 0;
            int err = CreateExclusive(name);
            if (err == EEXIST)
                continue;
            if (err)
                return 0;
            std::copy(name.begin(), name.end(), out);
            out[name.size()] = 0;
            return 1;
        }
        if (length >= 6)
            return 0;
    }
}

int WYNGetTempFileName(WCHAR* out, int size, const WCHAR* prefix, const WCHAR* suffix)
{
    WCHAR folder[MAX_PATH];
    if (WYNGetTempDirectory(folder, MAX_PATH) == 0)
        return 0;
    if (!WYNDirectoryExists(folder))
        WYNCreateDirectory(folder);
    std::u16string start = folder;
    // A separator is added only when missing, so the prefix never runs into the folder name.
    if (start.back() != u'\\')
        start += u'\\';
    if (prefix)
        start += prefix;
    return WYNGenerateFileName(out, size, start.c_str(), suffix, 6);
}

namespace {

const char kScratchTail[] = ".unsaved-";
constexpr size_t kRandom = 6;  // mkstemp's XXXXXX

// The items beside path named after it, then tail and the random characters.
std::vector<std::string> NamedAfter(const std::string& path, const char* tail)
{
    const size_t slash = path.rfind('/');
    // No slash means the current folder and bare returned names; a slash at 0 means the root.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string prefix = path.substr(slash + 1) + tail;
    std::vector<std::string> found;
    DIR* dir = macsim::opendir(folder.c_str());
    if (!dir)
        return found;
    while (struct dirent* entry = macsim::readdir(dir)) {
        const std::string name = entry->d_name;
        // Only names of exactly the prefix plus six characters match: for "/a/log",
        // "log.unsaved-Ab12Cd" in "/a" is answered as "/a/log.unsaved-Ab12Cd".
        if (name.size() == prefix.size() + kRandom && name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(path.substr(0, slash + 1) + name);
    }
    macsim::closedir(dir);
    return found;
}

}  // namespace

std::string ScratchPattern(const std::string& path) { return path + kScratchTail + std::string(kRandom, 'X'); }

std::vector<std::string> ScratchFilesOf(const std::string& path) { return NamedAfter(path, kScratchTail); }
