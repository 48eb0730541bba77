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
// Where a record that cannot be used is left for the user: out of the records' names.
constexpr char kSetAsidePrefix[] = "unusable-";
// The characters a field escapes, and their codes.
constexpr char kEscaped[] = "% \t\r\n";
constexpr const char* kCodes[] = {"%25", "%20", "%09", "%0D", "%0A"};
// A link's text the kernel keeps whole.
constexpr size_t kLinkText = 4095;
// A "registry" line's field for the machine's own registry file, and for a file named as it.
constexpr char kMachineBase[] = "-";
constexpr char kDashBase[] = "./-";

const char* StateName(RunRecord::State state)
{
    return state == RunRecord::State::kFinished ? "finished" : state == RunRecord::State::kUndoing ? "undoing" : "copying";
}

std::string LineName(unsigned line)
{
    char name[16];
    std::snprintf(name, sizeof name, "%06u", line);
    return name;
}

// The number of a line's link, or 0 for a name LineName never gives.
unsigned LineNumber(const std::string& name)
{
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned number = unsigned(std::strtoul(name.c_str(), nullptr, 10));
    return LineName(number) == name ? number : 0;
}

bool HasRecordName(const std::string& name, const char* prefix)
{
    const size_t length = std::strlen(prefix), suffix = std::strlen(kSuffix);
    return name.size() > length + suffix && name.compare(0, length, prefix) == 0 &&
           name.compare(name.size() - suffix, suffix, kSuffix) == 0;
}

// A record's lines by number, read through the folder itself (never a link at its name):
// false when it holds anything but links named as lines, numbered from 1 without a gap.
bool ReadLines(const std::string& file, std::vector<std::string>& lines, std::string& why)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("it cannot be opened as a folder (") + std::strerror(errno) + ")";
        return false;
    }
    std::vector<std::pair<unsigned, std::string>> numbered;
    bool ok = true;
    for (const std::string& name : kept::EntriesOf(file)) {
        const unsigned number = LineNumber(name);
        char text[kLinkText + 1];
        const ssize_t n = number ? ::readlinkat(fd, name.c_str(), text, sizeof text) : -1;
        if (n <= 0 || size_t(n) > kLinkText) {
            why = "it holds \"" + name + "\", which is not one of its lines";
            ok = false;
            break;
        }
        numbered.emplace_back(number, std::string(text, size_t(n)));
    }
    ::close(fd);
    std::sort(numbered.begin(), numbered.end());
    for (size_t i = 0; ok && i < numbered.size(); ++i) {
        if (numbered[i].first != i + 1) {
            why = "its line " + std::to_string(i + 1) + " is missing";
            ok = false;
        }
        lines.push_back(std::move(numbered[i].second));
    }
    return ok;
}

// A simulated path as the installer writes one: absolute, no empty, "." or ".." part, no
// NUL.
bool IsPlainPath(const std::string& path)
{
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return false;
    if (path == "/")
        return true;
    for (size_t at = 1; at <= path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, end - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        at = end + 1;
    }
    return true;
}

// A path with each run of slashes made one, and none at its end: the log's path as an
// earlier installer joined it to a destination typed so ("/" gave "//.uninstallinfos.log").
std::string SingleSlashes(const std::string& path)
{
    std::string single;
    for (const char c : path)
        if (c != '/' || single.empty() || single.back() != '/')
            single += c;
    if (single.size() > 1 && single.back() == '/')
        single.pop_back();
    return single;
}

bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size() || (length == 2 && c < 0xC2))
            return false;
        uint32_t point = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const unsigned char more = static_cast<unsigned char>(text[i + k]);
            if ((more >> 6) != 0x2)
                return false;
            point = (point << 6) | (more & 0x3F);
        }
        if ((length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
            (length == 4 && (point < 0x10000 || point > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

bool IsNumber(const std::string& text)
{
    const size_t digits = text.compare(0, 1, "-") == 0 ? 1 : 0;
    return text.size() > digits && text.size() <= 20 &&
           text.find_first_not_of("0123456789", digits) == std::string::npos &&
           std::to_string(std::strtoll(text.c_str(), nullptr, 10)) == text;
}

// The registry file a "registry" line names, as RunRecord::BaseField writes it: empty for
// the machine's own, which an earlier installer also wrote as an empty field (a product's
// own file without a name). False for a field that names no file of the registry's folder.
bool BaseOf(const std::string& field, std::string& base)
{
    base = field == kMachineBase ? "" : field == kDashBase ? kMachineBase : field;
    return IsUtf8(base) && base.find_first_of(std::string("/\\\0", 3)) == std::string::npos && base != "." &&
           base != "..";
}

bool IsStoreName(const std::string& name)
{
    return name == kept::kReplacedFiles || name == kept::kReplacedLog;
}

// Takes one line's fields into read: false when they are not a line the writer writes.
bool TakeLine(const std::vector<std::string>& f, RunRecord::Read& read, size_t number)
{
    const std::string& kind = f[0];
    const size_t n = f.size();
    // The two lines every record starts with, and no other line in their place.
    if ((number == 1) != (kind == "run") || (number == 2) != (kind == "destination"))
        return false;
    if (kind == "run" && n == 2 && kept::IsRunTag(f[1]))
        read.tag = f[1];
    else if (kind == "destination" && n == 2)
        read.destination = f[1];  // as typed, or empty: the recovery knows it by the folder it names
    else if ((kind == "home" || kind == "store") && n == 3 && IsStoreName(f[1]) && IsPlainPath(f[2])) {
        RunRecord::Read::Folders& folders = read.FoldersOf(f[1]);
        if (kind == "home")
            folders.home = f[2];
        else
            folders.notes.push_back(kept::kNoteStore + f[2]);
    } else if (kind == "scratch" && n == 2 && IsPlainPath(f[1]))
        read.FoldersOf(kept::kReplacedFiles).notes.push_back(kept::kNoteScratch + f[1]);
    else if (kind == "log-new" && n == 2 && IsPlainPath(SingleSlashes(f[1])))
        read.newLogs.push_back(SingleSlashes(f[1]));
    else if (kind == "registry" && n == 2 && BaseOf(f[1], read.registryBase))
        read.hasRegistry = true;
    else if (kind == "key" && n == 3 && IsNumber(f[1]) && read.hasRegistry)
        read.keys.push_back({std::strtoll(f[1].c_str(), nullptr, 10), f[2], std::string(), false, {}, {}});
    else if (kind == "value" && n == 7 && IsNumber(f[1]) && (f[2] == "0" || f[2] == "1") && !f[3].empty() &&
             read.hasRegistry)
        read.keys.push_back({std::strtoll(f[1].c_str(), nullptr, 10), f[6], f[3], f[2] == "1", f[4], f[5]});
    else if (kind == "done" && n == 2 && (f[1] == "keys" || f[1] == "logs"))
        (f[1] == "keys" ? read.keysDone : read.logsDone) = true;
    else if (kind == "state" && n == 2 && (f[1] == "finished" || f[1] == "undoing"))
        read.state = f[1] == "finished" ? RunRecord::State::kFinished : RunRecord::State::kUndoing;
    else
        return false;
    return true;
}

// Removes a record's folder that no longer has a record's name: its lines, then itself.
// False, touching nothing but lines, when it holds anything else.
bool RemoveGone(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool clear = true;
    for (const std::string& name : kept::EntriesOf(folder)) {
        struct stat st;
        if (LineNumber(name) && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            macsim::host::unlinkat(fd, name.c_str(), 0);
        else
            clear = false;
    }
    ::close(fd);
    return clear && macsim::host::rmdir(folder.c_str()) == 0;
}

}  // namespace

RunRecord& RunRecord::Current()
{
    static RunRecord record;
    return record;
}

std::string RunRecord::Line(const std::vector<std::string>& fields)
{
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty())
            line += ' ';
        if (field.empty())
            line += '%';  // "%" alone: an empty field
        for (const char c : field) {
            const char* escaped = c ? std::strchr(kEscaped, c) : nullptr;
            if (escaped)
                line += kCodes[escaped - kEscaped];
            else
                line += c;
        }
    }
    return line;
}

bool RunRecord::FieldsOf(const std::string& text, std::vector<std::string>& fields)
{
    fields.clear();
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string raw = text.substr(at, end - at);
        std::string field;
        if (raw.empty())
            return false;
        if (raw != "%") {
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] != '%') {
                    if (std::strchr(kEscaped, raw[i]) || raw[i] == '\0')
                        return false;
                    field += raw[i];
                    continue;
                }
                const char* const* code = std::find_if(std::begin(kCodes), std::end(kCodes),
                                                       [&](const char* c) { return raw.compare(i, 3, c) == 0; });
                if (code == std::end(kCodes))
                    return false;
                field += kEscaped[code - std::begin(kCodes)];
                i += 2;
            }
        }
        fields.push_back(std::move(field));
        at = end + 1;
    }
    return !fields.empty();
}

std::string RunRecord::BaseField(const std::string& base)
{
    return base.empty() ? kMachineBase : base == kMachineBase ? kDashBase : base;
}

std::string RunRecord::Folder(bool make)
{
    char preferences[1040] = "";
    errno = 0;
    if (!GetAPath(kPreferencesFolderType, sizeof preferences, preferences)) {
        errno = errno ? errno : ENOENT;
        return std::string();
    }
    const std::string mac = std::string(preferences) + "/" + kFolderName;
    int made = 0;
    if (make && macsim::mkdir(mac.c_str(), 0755) != 0 && errno != EEXIST)
        made = errno;
    macsim::ResolvedPath resolved;
    if (const int err = macsim::ResolveMacPath(mac, macsim::LeafLink::Keep, resolved)) {
        errno = err;
        return std::string();
    }
    if (!resolved.exists) {
        errno = made ? made : ENOENT;
        return std::string();
    }
    if (!kept::IsRealFolder(resolved.host)) {
        errno = ENOTDIR;  // a file, a link, anything but a folder
        return std::string();
    }
    return resolved.host;
}

std::vector<std::string> RunRecord::Left(std::vector<Refused>* refused)
{
    std::vector<std::string> records;
    const std::string folder = Folder(false);
    if (folder.empty())
        return records;
    std::vector<std::string> names = kept::EntriesOf(folder);
    std::sort(names.begin(), names.end());  // named by their start: the oldest first
    for (const std::string& name : names) {
        const bool gone = HasRecordName(name, kGonePrefix);
        if (!gone && !HasRecordName(name, kPrefix))
            continue;
        const std::string file = folder + "/" + name;
        if (!kept::IsRealFolder(file)) {
            if (refused)
                refused->push_back({file, "it is not a folder"});
        } else if (!gone) {
            records.push_back(file);
        } else if (!RemoveGone(file) && kept::IsRealFolder(file) && refused) {
            refused->push_back({file, "it holds more than a record's lines"});
        }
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

bool RunRecord::Load(const std::string& file, Read& read, std::string* why)
{
    read = Read();
    read.file = file;
    std::string cause;
    std::vector<std::string> links;
    if (!ReadLines(file, links, cause)) {
        if (why)
            *why = cause;
        return false;
    }
    // The parts of a long line come before its end; parts no end follows were cut by a kill.
    std::string parts;
    size_t number = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        const std::string& link = links[i];
        if (link[0] == '+') {
            if (link.size() != kPartLength + 1) {
                cause = "its line " + std::to_string(i + 1) + " is not a part of a line as it is written";
                break;
            }
            parts += link.substr(1);
            continue;
        }
        std::string text;
        if (link[0] == '=') {
            if (parts.empty()) {
                cause = "its line " + std::to_string(i + 1) + " ends a line that it does not start";
                break;
            }
            text = parts + link.substr(1);
        } else {
            text = link;  // parts before it, if any, were cut short: what they held was not done
        }
        parts.clear();
        std::vector<std::string> fields;
        if (!FieldsOf(text, fields) || !TakeLine(fields, read, ++number)) {
            cause = "its line " + std::to_string(i + 1) + " is not one the installer writes";
            break;
        }
    }
    if (!cause.empty()) {
        if (why)
            *why = cause;
        read = Read();
        read.file = file;
        return false;
    }
    if (read.keysDone)
        read.keys.clear();
    if (read.logsDone)
        read.newLogs.clear();
    read.FoldersOf(kept::kReplacedFiles).notes.push_back(kept::kNoteTag + read.tag);
    return true;
}

std::string RunRecord::SetAside(const std::string& file)
{
    const size_t slash = file.rfind('/');
    const std::string base = file.substr(0, slash + 1) + kSetAsidePrefix + file.substr(slash + 1);
    for (int n = 0; n < 100; ++n) {
        const std::string to = n ? base + "-" + std::to_string(n) : base;
        // Never over anything: the name is the user's to find.
        if (macsim::host::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno != EEXIST)
            break;
    }
    return std::string();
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

bool RunRecord::Append(const std::string& file, const std::vector<std::string>& fields)
{
    std::vector<std::string> links;
    std::string why;
    if (!ReadLines(file, links, why)) {
        errno = EINVAL;
        return false;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned lines = unsigned(links.size());
    const bool ok = AddTo(fd, lines, Line(fields));
    const int cause = errno;
    ::close(fd);
    errno = cause;
    return ok;
}

bool RunRecord::MarkDone(const std::string& file, const char* what) { return Append(file, {"done", what}); }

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

std::string RunRecord::File()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0 ? m_file : std::string();
}

bool RunRecord::Add(const std::vector<std::string>& fields)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd < 0 || AddLocked(fields);
}

bool RunRecord::AddLocked(const std::vector<std::string>& fields) { return AddTo(m_fd, m_lines, Line(fields)); }

bool RunRecord::AddTo(int fd, unsigned& lines, const std::string& line)
{
    if (line.find('\0') != std::string::npos) {
        errno = EINVAL;  // no field holds one
        return false;
    }
    // One link, or its parts and then its end ("=" and at most kLinkText - 1 bytes): a line
    // is read only once its end is there.
    const bool parted = line.size() > kLinkText;
    size_t at = 0;
    for (; parted && line.size() - at >= kLinkText; at += kPartLength, ++lines) {
        const std::string part = "+" + line.substr(at, kPartLength);
        if (macsim::host::symlinkat(part.c_str(), fd, LineName(lines + 1).c_str()) != 0)
            return false;
    }
    const std::string last = parted ? "=" + line.substr(at) : line;
    if (macsim::host::symlinkat(last.c_str(), fd, LineName(lines + 1).c_str()) != 0)
        return false;
    ++lines;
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
