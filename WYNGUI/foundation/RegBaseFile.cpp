#include "RegBaseFile.h"

#include "FileChanges.h"
#include "Posix.h"
#include "WYNPath.h"
#include "WYNSystemFolders.h"
#include "WYNTempFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

bool PlainFileName(const std::u16string& name)
{
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(u"/\\:", 0, 3) == std::u16string::npos &&
           name.find(u'\0') == std::u16string::npos;
}

bool ReadWhole(const std::string& path, std::string& text, bool& missing)
{
    text.clear();
    missing = false;
    int fd = macsim::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        return missing;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0)
        text.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        text.append(buffer, size_t(n));
    }
}

bool WriteWhole(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = macsim::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::atomic<int> RegBaseFile::lockWaitMs_{10000};

RegBaseFile::RegBaseFile(const WCHAR* baseName)
    : baseName_(baseName && *baseName ? baseName : u"WYN.reg")
{
}

RegBaseFile::~RegBaseFile() { Release(); }

bool RegBaseFile::Locate()
{
    // errno says why, as for every other failure of an open: whatever the folder's look-up
    // left there could be read as another program holding the file.
    WCHAR folder[MAX_PATH];
    if (!PlainFileName(baseName_) || WYNGetOSDirectory(folder, MAX_PATH) == 0) {
        errno = PlainFileName(baseName_) ? ENOENT : EINVAL;
        return false;
    }
    std::u16string full = folder + std::u16string(u"/") + baseName_;
    ConvertToMacFS(full.data());
    std::u16string folderPath = folder;
    ConvertToMacFS(folderPath.data());
    if (WYNPathToUTF8(full, path_) && WYNPathToUTF8(folderPath, folder_))
        return true;
    errno = EINVAL;
    return false;
}

bool RegBaseFile::OpenRegBase(bool readOnly, FolderLock::Stops stops)
{
    Release();
    if (!Locate())
        return false;
    if (!readOnly && !lock_.Take(folder_, LockWaitMs(), stops)) {
        const int cause = errno;
        Release();
        errno = cause;
        return false;
    }
    if (!ReadWhole(path_, text_, missing_)) {
        Release();
        return false;
    }
    open_ = true;
    readOnly_ = readOnly;
    changed_ = false;
    return true;
}

void RegBaseFile::SetText(std::string text)
{
    text_ = std::move(text);
    changed_ = true;
}

namespace {

// A writer killed between making its scratch file and renaming it leaves the file behind.
// Every writer holds the lock while its scratch file is there, so one found by the lock's
// holder is such a leftover.
void RemoveLeftScratch(const std::string& path)
{
    for (const std::string& left : ScratchFilesOf(path))
        macsim::unlink(left.c_str());
}

}  // namespace

bool RegBaseFile::WriteInPlace()
{
    RemoveLeftScratch(path_);
    std::string scratch = ScratchPattern(path_);
    int fd = macsim::mkstemp(scratch.data());
    if (fd < 0)
        return false;
    bool ok = macsim::host::fchmod(fd, 0644 & ~macsim::ProcessUmask()) == 0 && WriteWhole(fd, text_) && ::fsync(fd) == 0;
    int cause = errno;
    ok = macsim::close(fd) == 0 && ok;
    if (ok && macsim::rename(scratch.c_str(), path_.c_str()) == 0)
        return true;
    cause = ok ? errno : cause;
    macsim::unlink(scratch.c_str());
    errno = cause;  // a full disk is told from other failures
    return false;
}

bool RegBaseFile::CloseRegBase()
{
    if (!open_)
        return false;
    // A writer that changes nothing still clears what a killed one left: it holds the lock.
    if (!readOnly_ && !changed_)
        RemoveLeftScratch(path_);
    bool ok = readOnly_ || !changed_ || WriteInPlace();
    const int cause = errno;
    Release();
    errno = cause;
    return ok;
}

bool RegBaseFile::DeleteRegBase()
{
    Release();
    if (path_.empty() && !Locate())
        return false;
    return macsim::unlink(path_.c_str()) == 0;
}

void RegBaseFile::Release()
{
    lock_.Release();
    open_ = false;
    changed_ = false;
}
