#include "RunRecord.h"

#include "FileChanges.h"
#include "Folders.h"
#include "KeptNames.h"
#include "MacPathResolver.h"
#include "MacsimRoot.h"
#include "Posix.h"
#include "WYNSystemFolders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFolderName[] = "Wyn installer";
constexpr char kPrefix[] = "run-";
constexpr char kGonePrefix[] = "gone-";
constexpr char kSuffix[] = ".record";

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    while (at <= line.size()) {
        const size_t space = std::min(line.find(' ', at), line.size());
        fields.push_back(RunRecord::Unescaped(line.substr(at, space - at)));
        at = space + 1;
    }
    return fields;
}

const char* StateName(RunRecord::State state)
{
    return state == RunRecord::State::kFinished ? "finished" : state == RunRecord::State::kUndoing ? "undoing" : "copying";
}

}  // namespace

RunRecord& RunRecord::Current()
{
    static RunRecord record;
    return record;
}

std::string RunRecord::Escaped(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        if (c == '%' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            out += code;
        } else {
            out += c;
        }
    }
    return out.empty() ? std::string("%") : out;  // "%" alone: an empty field
}

std::string RunRecord::Unescaped(const std::string& field)
{
    if (field == "%")
        return std::string();
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            out += char(std::strtol(field.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string RunRecord::Folder(bool make)
{
    char preferences[1040] = "";
    if (!GetAPath(kPreferencesFolderType, sizeof preferences, preferences))
        return std::string();
    const std::string mac = std::string(preferences) + "/" + kFolderName;
    if (make)
        macsim::mkdir(mac.c_str(), 0755);
    macsim::ResolvedPath resolved;
    struct stat st;
    if (macsim::ResolveMacPath(mac, macsim::LeafLink::Keep, resolved) != 0 || !resolved.exists ||
        ::lstat(resolved.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    return resolved.host;
}

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool HasRecordName(const std::string& name, const char* prefix)
{
    const size_t length = std::strlen(prefix), suffix = std::strlen(kSuffix);
    return name.size() > length + suffix && name.compare(0, length, prefix) == 0 &&
           name.compare(name.size() - suffix, suffix, kSuffix) == 0;
}

// Removes a record's folder that no longer has a record's name.
void RemoveGone(const std::string& folder)
{
    for (const std::string& line : Names(folder))
        macsim::host::unlink((folder + "/" + line).c_str());
    macsim::host::rmdir(folder.c_str());
}

std::string LineName(unsigned line)
{
    char name[16];
    std::snprintf(name, sizeof name, "%06u", line);
    return name;
}

}  // namespace

std::vector<std::string> RunRecord::Left()
{
    std::vector<std::string> records;
    const std::string folder = Folder(false);
    if (folder.empty())
        return records;
    for (const std::string& name : Names(folder)) {
        if (HasRecordName(name, kGonePrefix))
            RemoveGone(folder + "/" + name);
        else if (HasRecordName(name, kPrefix))
            records.push_back(folder + "/" + name);  // named by their start: the oldest first
    }
    return records;
}

RunRecord::Read::Folders& RunRecord::Read::FoldersOf(const std::string& storeName)
{
    for (Folders& each : folders)
        if (each.storeName == storeName)
            return each;
    folders.push_back({storeName, std::string(), {}});
    return folders.back();
}

bool RunRecord::Load(const std::string& file, Read& read)
{
    read = Read();
    read.file = file;
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    for (const std::string& number : Names(file)) {
        char text[4096];
        const ssize_t n = ::readlink((file + "/" + number).c_str(), text, sizeof text);
        if (n <= 0 || size_t(n) >= sizeof text)
            continue;
        const std::vector<std::string> f = Fields(std::string(text, size_t(n)));
        const std::string& kind = f[0];
        if (kind == "run" && f.size() >= 2)
            read.tag = f[1];
        else if (kind == "destination" && f.size() >= 2)
            read.destination = f[1];
        else if (kind == "home" && f.size() >= 3)
            read.FoldersOf(f[1]).home = f[2];
        else if (kind == "store" && f.size() >= 3)
            read.FoldersOf(f[1]).notes.push_back(kept::kNoteStore + f[2]);
        else if (kind == "scratch" && f.size() >= 2)
            read.FoldersOf(kept::kReplacedFiles).notes.push_back(kept::kNoteScratch + f[1]);
        else if (kind == "log-new" && f.size() >= 2)
            read.newLogs.push_back(f[1]);
        else if (kind == "registry" && f.size() >= 2)
            read.registryBase = f[1] == "-" ? std::string() : f[1];
        else if (kind == "key" && f.size() >= 3)
            read.keys.push_back({std::strtoll(f[1].c_str(), nullptr, 10), f[2], std::string(), false, {}, {}});
        else if (kind == "value" && f.size() >= 7)
            read.keys.push_back({std::strtoll(f[1].c_str(), nullptr, 10), f[6], f[3], f[2] == "1", f[4], f[5]});
        else if (kind == "done" && f.size() >= 2 && f[1] == "keys")
            read.keysDone = true;
        else if (kind == "done" && f.size() >= 2 && f[1] == "logs")
            read.logsDone = true;
        else if (kind == "state" && f.size() >= 2)
            read.state = f[1] == "finished" ? State::kFinished : f[1] == "undoing" ? State::kUndoing : State::kCopying;
    }
    if (read.keysDone)
        read.keys.clear();
    if (read.logsDone)
        read.newLogs.clear();
    if (!read.tag.empty())
        read.FoldersOf(kept::kReplacedFiles).notes.push_back(kept::kNoteTag + read.tag);
    return true;
}

bool RunRecord::Remove(const std::string& file)
{
    // Out of the records' names first, in one call: a kill while its lines go leaves no part
    // of a record, which would say less than the run did.
    const size_t slash = file.rfind('/');
    const std::string folder = file.substr(0, slash);
    const std::string gone = folder + "/" + kGonePrefix + file.substr(slash + 1 + std::strlen(kPrefix));
    if (macsim::host::rename(file.c_str(), gone.c_str()) != 0)
        return errno == ENOENT;
    RemoveGone(gone);
    // The records' folder goes once empty.
    macsim::host::rmdir(folder.c_str());
    return true;
}

bool RunRecord::MarkDone(const std::string& file, const char* what)
{
    const std::vector<std::string> lines = Names(file);
    const unsigned next = lines.empty() ? 1 : unsigned(std::strtoul(lines.back().c_str(), nullptr, 10)) + 1;
    const std::string line = std::string("done ") + what;
    return macsim::host::symlink(line.c_str(), (file + "/" + LineName(next)).c_str()) == 0;
}

bool RunRecord::Begin(const std::string& destination)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A run that ended without its end (its process goes on, as a test's does) leaves its
    // record as a kill would.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_file.clear();
    m_lines = 0;
    const std::string folder = Folder(true);
    if (folder.empty()) {
        errno = errno ? errno : ENOENT;
        return false;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char name[80];
    std::snprintf(name, sizeof name, "%s%020lld-%s%s", kPrefix,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                  kept::RunTag().c_str(), kSuffix);
    const std::string file = folder + "/" + name;
    if (macsim::host::mkdir(file.c_str(), 0755) != 0)
        return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int cause = errno;
        macsim::host::rmdir(file.c_str());
        errno = cause;
        return false;
    }
    m_fd = fd;
    m_file = file;
    for (const std::vector<std::string>& line : {std::vector<std::string>{"run", kept::RunTag()},
                                                  std::vector<std::string>{"destination", destination}}) {
        if (!AddLocked(line)) {
            const int cause = errno;
            ::close(m_fd);
            m_fd = -1;
            Remove(m_file);
            m_file.clear();
            errno = cause;
            return false;
        }
    }
    return true;
}

bool RunRecord::Active()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0;
}

bool RunRecord::Add(const std::vector<std::string>& fields)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd < 0 || AddLocked(fields);
}

bool RunRecord::AddLocked(const std::vector<std::string>& fields)
{
    std::string line;
    for (const std::string& field : fields)
        line += (line.empty() ? "" : " ") + Escaped(field);
    if (line.size() >= 4096) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (macsim::host::symlinkat(line.c_str(), m_fd, LineName(m_lines + 1).c_str()) != 0)
        return false;
    ++m_lines;
    return true;
}

bool RunRecord::SetState(State state) { return Add({"state", StateName(state)}); }

void RunRecord::End(bool keep)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    if (!keep)
        Remove(m_file);
    m_file.clear();
}
