#include "Zipage.h"

#include "ExtractPool.h"
#include "FileSidecar.h"
#include "InstallPaths.h"
#include "MacPathResolver.h"
#include "PendingFile.h"
#include "Posix.h"
#include "TextEncoding.h"
#include "WYNFile.h"
#include "WYNPath.h"
#include "WordSum.h"
#include "WordSumAhead.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace archive;

namespace {

constexpr size_t kBufferSize = 262144;

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

bool Exists(const std::u16string& path) { return TestFileExists(path.c_str()); }

// The full simulated path in UTF-8, slashes only.
bool MacUtf8(std::u16string path, std::string& utf8)
{
    ReplaceAntiW(path.data());
    std::u16string full;
    return WYNMakeFullPath(path.c_str(), full) && WYNPathToUTF8(full, utf8);
}

// Keeps a damaged file beside its place under the first free name "<name>.damaged[n]".
void MoveAside(const std::u16string& path)
{
    std::string from;
    if (!MacUtf8(path, from))
        return;
    for (int n = 1; n < 1000; ++n) {
        std::string to = from + ".damaged" + (n > 1 ? std::to_string(n) : std::string());
        struct stat st;
        if (macsim::lstat(to.c_str(), &st) != 0) {
            macsim::rename(from.c_str(), to.c_str());
            return;
        }
    }
}

}  // namespace

// The names already in a destination folder, listed once, so a file can be moved into
// place without a lookup of its name in the folder for each entry: a new name goes straight
// to its host path, and a name already there (in any letter case) onto the entry a lookup
// would find, spelled as on disk.
class Zipage::FolderNames {
public:
    void Load(const std::string& folder)
    {
        macsim::ResolvedPath resolved;
        if (macsim::ResolveMacPath(folder, macsim::LeafLink::Follow, resolved) != 0 ||
            !resolved.exists)
            return;
        DIR* dir = ::opendir(resolved.host.c_str());
        if (!dir)
            return;
        std::unordered_set<std::string> listed;
        while (dirent* item = ::readdir(dir))
            listed.insert(item->d_name);
        ::closedir(dir);
        for (const std::string& name : listed) {
            if (macsim::IsSidecarName(name) || name == "." || name == "..")
                continue;
            const std::string folded = Fold(name);
            m_names.insert(folded);
            m_exact.insert(name);
            auto first = m_first.emplace(folded, name).first;
            if (name < first->second)
                first->second = name;
            const std::string side = macsim::SidecarPath("/" + name);
            if (listed.count(side.substr(side.rfind('/') + 1)))
                m_withSidecar.insert(name);
        }
        m_host = resolved.host;
    }
    // The host path to move an entry's file to, or "" when the usual lookup must decide;
    // isNew when nothing has the name yet.
    std::string Target(const char* name, bool& isNew) const
    {
        isNew = false;
        if (m_host.empty())
            return std::string();
        const std::string folded = Fold(name);
        if (!m_names.count(folded)) {
            isNew = true;
            return m_host + "/" + name;
        }
        if (m_claimed.count(folded))
            return std::string();  // an earlier entry of the block has the name
        const std::string onDisk = m_exact.count(name) ? std::string(name) : m_first.at(folded);
        // Replacing an item with a companion goes through the lookup, which deals with it.
        return m_withSidecar.count(onDisk) ? std::string() : m_host + "/" + onDisk;
    }
    // Records the name an entry takes; false when an earlier entry of the block took it.
    bool Claim(const char* name)
    {
        std::string folded = Fold(name);
        m_names.insert(folded);
        return m_claimed.insert(std::move(folded)).second;
    }

    static std::string Fold(std::string name) { return macsim::FoldedAsTheVolumeCompares(std::move(name)); }

private:
    std::string m_host;
    std::unordered_set<std::string> m_names;   // folded, on disk or claimed
    std::unordered_set<std::string> m_exact;   // on disk, as spelled
    std::unordered_map<std::string, std::string> m_first;  // folded: first spelling on disk
    std::unordered_set<std::string> m_withSidecar;
    std::unordered_set<std::string> m_claimed;  // folded
};

// Reads the entry headers of a block from the part file by position. Each read takes a
// little more than asked, which holds the entry's name and the next entry's first word, so
// the thread that queues the entries makes about one read per entry.
class Zipage::PartReader {
public:
    explicit PartReader(int fd) : m_fd(fd) {}
    // Exactly n bytes at offset, else false (a read error or the file's end).
    bool Read(int64_t offset, void* out, size_t n)
    {
        if (offset < m_start || offset + int64_t(n) > m_start + int64_t(m_filled)) {
            m_start = offset;
            m_filled = 0;
            while (m_filled < std::max(n, kAhead)) {
                ssize_t got = ::pread(m_fd, m_buffer + m_filled, sizeof m_buffer - m_filled,
                                      off_t(offset + int64_t(m_filled)));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                m_filled += size_t(got);
            }
            if (m_filled < n)
                return false;
        }
        std::memcpy(out, m_buffer + (offset - m_start), n);
        return true;
    }

private:
    static constexpr size_t kAhead = kEntryHeaderSize + kMaxNameLength + 4;
    int m_fd;
    int64_t m_start = 0;
    size_t m_filled = 0;
    unsigned char m_buffer[4096];
};

Zipage::Zipage() : m_in(new unsigned char[kBufferSize]) {}

Zipage::~Zipage()
{
    CloseR();
    delete[] m_in;
}

std::u16string Zipage::PartPath(const std::u16string& folder, const std::u16string& base, int k)
{
    std::u16string path = folder + u"\\" + base;
    if (k > 0) {
        std::string digits = std::to_string(k);
        path.append(digits.begin(), digits.end());
    }
    return path + u".zwyn";
}

std::u16string Zipage::MainFilePath(const std::u16string& folder, const std::u16string& base)
{
    std::u16string path = PartPath(folder, base, 0);
    if (!Exists(path)) {
        std::u16string other = path.substr(0, path.size() - 5) + u".zop";
        if (Exists(other))
            path = other;
    }
    return path;
}

void Zipage::StartCheckAhead(const std::u16string& folder, const std::u16string& base)
{
    std::string utf8;
    if (MacUtf8(MainFilePath(folder, base), utf8))
        StartWordSumAhead(utf8);
}

int Zipage::OpenR(const WCHAR* folder, const WCHAR* partsFolder, const WCHAR* name,
                  int multiPart)
{
    CloseR();
    m_partsFolder = partsFolder ? partsFolder : u"";
    m_baseName = name ? name : u"";
    m_multiPart = multiPart;
    if (!OpenChecked(0, MainFilePath(folder ? folder : u"", m_baseName)))
        return -1;
    unsigned char word[4];
    if (!ReadAt(m_parts[0], 0, word, 4)) {
        CloseR();
        return -1;
    }
    m_preInstallOffset = GetWord(word);
    return 0;
}

void Zipage::CloseR()
{
    // Closed before they were finished: the folders in progress stop, leaving no partial file.
    if (m_pool) {
        m_pool->StopAll();
        m_pool->Wait();
        m_pool->Forget();
    }
    m_queued.clear();
    for (WYNStream*& part : m_parts) {
        if (part)
            part->Close();
        delete part;
        part = nullptr;
    }
    for (int& fd : m_partFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    m_preInstallOffset = 0;
}

void Zipage::SetZipInfos(WYNArray<Zipinfo*>* parts, const WCHAR* downloadFolder)
{
    m_partList = parts;
    m_downloadFolder = downloadFolder ? downloadFolder : u"";
}

bool Zipage::OpenChecked(int index, const std::u16string& path)
{
    auto* stream = new WYNStream(eStreamFileRead, path.c_str(), 0);
    if (!stream->GetBuffer()->IsOK() || !VerifyChecksumAndSize(stream)) {
        delete stream;
        return false;
    }
    // The extraction workers read entries through a descriptor of their own, by position.
    std::string utf8;
    const int fd = MacUtf8(path, utf8) ? macsim::open(utf8.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        stream->Close();
        delete stream;
        return false;
    }
    m_parts[index] = stream;
    m_partFds[index] = fd;
    m_dataEnd[index] = m_checkedDataEnd;
    return true;
}

bool Zipage::ReadAt(WYNStream* stream, int64_t offset, void* buffer, size_t n)
{
    stream->Seek(offset, eSeekBegin);
    return stream->Tell() == offset && stream->Read(buffer, n) == n;
}

bool Zipage::VerifyChecksumAndSize(WYNStream* stream)
{
    int64_t length = stream ? stream->GetFileSize() : 0;
    unsigned char trailer[kTrailerSize];
    bool valid = false;
    if (length >= int64_t(kTrailerSize) && ReadAt(stream, length - kTrailerSize, trailer, kTrailerSize)) {
        m_trailer[0] = GetWord(trailer);
        m_trailer[1] = GetWord(trailer + 4);
        const unsigned char* tail = trailer + kTrailerSize - kUncheckedTailLength;
        if (std::memcmp(tail, kUncheckedTail, kUncheckedTailLength) == 0) {
            m_checkedDataEnd = length;
            valid = true;
        } else if (int64_t(GetWord(trailer + 12)) == length - 8) {
            uint32_t sum = 0;
            m_checkedDataEnd = length - kTrailerSize;
            valid = SumWords(stream, length - 8, sum) && sum == GetWord(trailer + 8);
        }
    }
    if (!valid && stream) {
        WCHAR path[1024] = {0};
        stream->GetFileName(path, 1024);
        stream->CloseFile();
        if (path[0])
            MoveAside(path);
    }
    return valid;
}

// The sum of the words of the file's first size bytes. The file is read again through a
// descriptor of its own, in large blocks on several cores (the first page waits for this),
// sparing the stream's small cached blocks; the stream serves when the descriptor cannot
// be had.
bool Zipage::SumWords(WYNStream* stream, int64_t size, uint32_t& sum)
{
    WCHAR path[1024] = {0};
    stream->GetFileName(path, 1024);
    std::string utf8;
    const int fd = path[0] && MacUtf8(path, utf8) ? macsim::open(utf8.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd >= 0) {
        bool read = false;
        if (!TakeWordSumAhead(fd, size, sum, read))
            read = SumFileWords(fd, size, sum, ExtractPool::Cores());
        ::close(fd);
        return read;
    }
    stream->Seek(0, eSeekBegin);
    bool read = true;
    for (int64_t done = 0; read && done < size;) {
        const size_t n = size_t(std::min<int64_t>(kBufferSize, size - done));
        read = stream->Read(m_in, n) == n;
        sum = AddWords(sum, m_in, n);
        done += int64_t(n);
    }
    return read;
}

WYNStream* Zipage::OpenPart(int index)
{
    if (index < 0 || index >= kMaxParts)
        return nullptr;
    if (m_parts[index] || index == 0)
        return m_parts[index];
    std::u16string path = PartPath(m_partsFolder, m_baseName, index);
    if (!Exists(path) && m_partList && index < m_partList->GetSize() &&
        !(*m_partList)[index]->shipped)
        path = PartPath(m_downloadFolder, m_baseName, index);
    return OpenChecked(index, path) ? m_parts[index] : nullptr;
}

// A folder whose files may still be in progress.
struct Zipage::QueuedFolder {
    size_t block = 0;  // in the pool
    bool started = false;
    int result = 0;    // found while queuing
    std::string staging;
    std::vector<std::string> listed;  // per queued entry, its path for the installed-file list
    InstalledFiles* fileList = nullptr;
    const void* tag = nullptr;
};

int Zipage::ExtractFolder(WCHAR* destination, UInt32 offset, CopyProgressProc progress,
                          CopyNameProc name, const std::atomic<bool>* cancel,
                          const std::atomic<bool>* pause, InstalledFiles* fileList, int part)
{
    QueueFolder(destination, offset, progress, name, cancel, pause, fileList, part);
    return FinishFolders();
}

int Zipage::QueueFolder(WCHAR* destination, UInt32 offset, CopyProgressProc progress,
                        CopyNameProc name, const std::atomic<bool>* cancel,
                        const std::atomic<bool>* pause, InstalledFiles* fileList, int part,
                        const void* tag)
{
    if (EarlierFolderFailed())
        return -1;
    m_queued.emplace_back();
    QueuedFolder& queued = m_queued.back();
    queued.fileList = fileList;
    queued.tag = tag;
    queued.result = -1;
    if (!destination || part < 0 || part >= kMaxParts)
        return -1;
    const int index = m_multiPart ? part : 0;
    WYNStream* stream = OpenPart(index);
    if (!stream)
        return -1;
    const int64_t end = m_dataEnd[index];
    queued.result = 0;
    if (Cancelled(cancel))
        return 0;
    ReplaceAntiW(destination);
    CreateDirs(destination);
    std::u16string folder = destination;
    while (folder.size() > 1 && folder.back() == u'/')
        folder.pop_back();

    // Files are written under temporary names in the destination itself and renamed once
    // whole: a rename inside one folder is the cheapest the host has.
    if (!MacUtf8(folder, queued.staging))
        return queued.result = -1;
    WaitForFoldersWritingInto(queued.staging);
    FolderNames names;
    names.Load(queued.staging);
    queued.result = QueueEntries(stream, m_partFds[index], offset, end, folder, queued.staging, names,
                                 progress, name, cancel, pause, queued);
    return queued.result;
}

bool Zipage::EarlierFolderFailed() const
{
    for (const QueuedFolder& queued : m_queued)
        if (queued.result != 0 || (queued.started && m_pool->Failed(queued.block)))
            return true;
    return false;
}

// Folders are listed when their entries are queued, so one whose files are still in
// progress in the same place (or inside it, or around it) must be done first: its files
// would otherwise be unknown to the listing and could land after a later entry of the
// same name.
void Zipage::WaitForFoldersWritingInto(const std::string& staging)
{
    const std::string mine = FolderNames::Fold(staging + "/");
    for (const QueuedFolder& queued : m_queued) {
        const std::string theirs = FolderNames::Fold(queued.staging + "/");
        if (queued.started && (mine.compare(0, theirs.size(), theirs) == 0 ||
                               theirs.compare(0, mine.size(), mine) == 0)) {
            m_pool->Wait();
            return;
        }
    }
}

int Zipage::FinishFolders(const void** failedTag)
{
    if (failedTag)
        *failedTag = nullptr;
    if (m_pool)
        m_pool->Finish();
    int result = 0;
    for (QueuedFolder& queued : m_queued) {
        int outcome = queued.result;
        if (queued.started) {
            if (m_pool->Failed(queued.block))
                outcome = m_pool->NoRoom(queued.block) ? kExtractNoRoom : -1;
            if (queued.fileList)
                for (size_t index : m_pool->Written(queued.block))
                    if (!queued.listed[index].empty())
                        queued.fileList->Add(queued.listed[index].c_str());
        }
        if (outcome != 0 && result == 0) {
            result = outcome;
            if (failedTag)
                *failedTag = queued.tag;
        }
    }
    m_queued.clear();
    if (m_pool)
        m_pool->Forget();
    return result;
}

int Zipage::QueueEntries(WYNStream* stream, int partFd, UInt32 offset, int64_t end,
                         const std::u16string& folder, const std::string& staging,
                         FolderNames& names, CopyProgressProc progress, CopyNameProc name,
                         const std::atomic<bool>* cancel, const std::atomic<bool>* pause,
                         QueuedFolder& queued)
{
    unsigned char word[4];
    if (int64_t(offset) + 4 > end || !ReadAt(stream, offset, word, 4))
        return -1;
    const uint32_t count = GetWord(word);
    int64_t position = int64_t(offset) + 4;
    // Each entry takes at least its header offset, its header and one byte of name.
    if (count > uint64_t(end - position) / (4 + kEntryHeaderSize + 1))
        return -1;

    macsim::ResolvedPath stagingHost;
    if (staging.empty() ||
        macsim::ResolveMacPath(staging, macsim::LeafLink::Follow, stagingHost) != 0)
        stagingHost.host.clear();
    // A kill leaves the files being written under scratch names there, for the next install.
    if (queued.fileList && !stagingHost.host.empty())
        queued.fileList->Kept().NoteScratchFolder(stagingHost.host);
    if (!m_pool)
        m_pool.reset(new ExtractPool);
    ExtractPool& pool = *m_pool;
    queued.block = pool.Begin({partFd, staging, stagingHost.host, count, progress, cancel, pause});
    queued.started = true;
    PartReader part(partFd);
    int result = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (CopyFlags(cancel, pause).WaitWhilePaused())
            break;
        ExtractJob job;
        char entryName[kMaxNameLength + 1];
        if (!ReadEntry(part, position, end, job, entryName)) {
            result = -1;
            break;
        }
        if (name)
            name(entryName);
        WCHAR wideName[kMaxNameLength + 1];
        if (!SBCSToUnicodeChecked(entryName, wideName, kMaxNameLength + 1)) {
            result = -1;
            break;
        }
        job.path = folder + u"/" + wideName;
        job.hostTarget = names.Target(entryName, job.newName);
        // A second entry of a name (in any case) replaces the first, which must be in
        // place before it.
        if (!names.Claim(entryName))
            pool.Wait();
        if (queued.fileList) {
            std::string utf8;
            const bool named = MacUtf8(job.path, utf8);
            // What stands at the name is kept aside when it is from before the run; a new
            // name is the run's from now on.
            job.keep = &queued.fileList->Kept();
            if (job.newName)
                job.keep->Claim(job.hostTarget);
            queued.listed.push_back(named ? utf8 : std::string());
        }
        if (!pool.Add(std::move(job)))
            break;
    }
    if (result < 0)
        pool.Stop();
    pool.Release();
    pool.ReportProgress();
    return result < 0 || pool.Failed(queued.block) ? -1 : 0;
}

// Reads and checks the entry at position, leaving position at the next one.
bool Zipage::ReadEntry(PartReader& part, int64_t& position, int64_t end, ExtractJob& job,
                       char* name)
{
    unsigned char word[4];
    unsigned char header[kEntryHeaderSize];
    if (position + 4 > end || !part.Read(position, word, 4))
        return false;
    const int64_t at = GetWord(word);
    job.streamStart = position + 4;
    job.streamEnd = at;
    if (at < job.streamStart || at + int64_t(kEntryHeaderSize) > end ||
        !part.Read(at, header, kEntryHeaderSize))
        return false;
    m_entryWord = GetWord(header + 4);
    const uint32_t length = GetWord(header + 8);
    if (length > kMaxNameLength || at + int64_t(kEntryHeaderSize + length) > end ||
        !part.Read(at + kEntryHeaderSize, name, length))
        return false;
    name[length] = 0;
    position = at + int64_t(kEntryHeaderSize + length);
    return IsSafeEntryName(name, length);
}

bool Zipage::NeedsDownload(int k) const
{
    return m_partList && k < m_partList->GetSize() && !(*m_partList)[k]->shipped &&
           (*m_partList)[k]->needed;
}

int Zipage::IsThereFileToDL(char* url, const WCHAR* otherFolder)
{
    for (int k = 1; k < kMaxParts; ++k) {
        if (!NeedsDownload(k))
            continue;
        std::u16string target = PartPath(m_partsFolder, m_baseName, k);
        if (Exists(PartPath(m_downloadFolder, m_baseName, k)))
            continue;  // fetched earlier
        if (!Exists(target) && otherFolder) {
            std::u16string source = PartPath(otherFolder, m_baseName, k);
            if (Exists(source))
                FileCopy(source.data(), target.data(), nullptr, nullptr, nullptr, nullptr);
        }
        if (!Exists(PartPath(m_partsFolder, m_baseName, k))) {
            if (url)
                std::snprintf(url, 260, "%s", (*m_partList)[k]->url.c_str());
            return 1;
        }
    }
    return 0;
}

int Zipage::GetInternetFiles(DownloadProgressProc init, DownloadProgressProc progress,
                             const std::atomic<bool>* cancel)
{
    for (int k = 1; k < kMaxParts; ++k) {
        std::u16string target = PartPath(m_partsFolder, m_baseName, k);
        if (!NeedsDownload(k) || Exists(target))
            continue;
        std::u16string folder = m_downloadFolder;
        CreateDirs(folder.data());
        std::u16string fetched = PartPath(m_downloadFolder, m_baseName, k);
        if (!DownloadFile((*m_partList)[k]->url.c_str(), fetched.c_str(), init, progress, cancel))
            return 0;
        WYNStream check(eStreamFileRead, fetched.c_str(), 0);
        if (!check.GetBuffer()->IsOK() || !VerifyChecksumAndSize(&check))
            return 0;
        check.Close();
        if (fetched != target)
            FileCopy(fetched.data(), target.data(), nullptr, nullptr, nullptr, nullptr);
    }
    return 1;
}
