#include "PendingFile.h"

#include "FileChanges.h"
#include "FileSidecar.h"
#include "KeptFiles.h"
#include "MacPathResolver.h"
#include "MountTable.h"
#include "Posix.h"
#include "WYNPath.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <unistd.h>

bool PendingFile::SetDestination(const WCHAR* destination)
{
    Discard();
    m_headSize = 0;
    m_stagingFd = -1;
    std::u16string dest(destination ? destination : u"");
    for (char16_t& unit : dest)
        if (unit == u'\\')
            unit = u'/';
    std::u16string full;
    return !dest.empty() && dest.back() != u'/' && WYNMakeFullPath(dest.c_str(), full) &&
           WYNPathToUTF8(full, m_destination);
}

bool PendingFile::Create(const WCHAR* destination, const char* stagingFolder)
{
    if (!SetDestination(destination))
        return false;
    std::string folder = stagingFolder && *stagingFolder
                             ? std::string(stagingFolder)
                             : m_destination.substr(0, m_destination.rfind('/'));
    std::string name = folder + "/" + kept::kScratchFile + kept::RunTag() + "XXXXXX";
    m_fd = macsim::mkstemp(&name[0]);
    if (m_fd < 0)
        return false;
    m_temp = name;
    macsim::ResolvedPath resolved;
    m_tempHost = macsim::ResolveMacPath(m_temp, macsim::LeafLink::Keep, resolved) == 0
                     ? resolved.host
                     : std::string();
    return true;
}

namespace {

// A file without a name can be given one through its descriptor's entry under /proc.
bool CanNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

bool PendingFile::CreateInHost(const WCHAR* destination, const std::string& stagingFolder,
                               const std::string& stagingHost, bool unnamed, int stagingFd)
{
    if (!SetDestination(destination))
        return false;
    m_stagingFolder = stagingFolder;
    m_stagingHost = stagingHost;
    m_stagingFd = stagingFd;
    // Where the host allows, the file has no name at all until it is whole, which spares
    // its folder one change per file; it gets its final mode at once, as no one can open it.
    if (unnamed && CanNameUnnamedFiles()) {
        m_fd = stagingFd >= 0 ? macsim::host::openat(stagingFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644)
                              : macsim::host::open(stagingHost.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (m_fd >= 0) {
            m_unnamed = true;
            return true;
        }
    }
    return NameInStaging(-1);
}

// Makes the temporary file under a new name in the staging folder: a fresh file, or the
// unnamed one linked there.
bool PendingFile::NameInStaging(int unnamedFd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = m_stagingHost + "/" + kept::kScratchFile + kept::RunTag() + "XXXXXX";
        if (unnamedFd < 0) {
            m_fd = macsim::host::mkostemp(&name[0], O_CLOEXEC);
            if (m_fd < 0)
                return false;
        } else {
            int probe = macsim::host::mkostemp(&name[0], O_CLOEXEC);  // reserves a unique name
            if (probe < 0)
                return false;
            ::close(probe);
            macsim::host::unlink(name.c_str());
            if (macsim::host::linkat(AT_FDCWD, DescriptorPath(unnamedFd).c_str(), AT_FDCWD, name.c_str(),
                         AT_SYMLINK_FOLLOW) != 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
        }
        m_tempHost = name;
        m_temp = m_stagingFolder + name.substr(name.rfind('/'));
        return true;
    }
    return false;
}

// Names the unnamed file; a name in the staging folder is given through its descriptor.
bool PendingFile::LinkInto(const std::string& hostDestination) const
{
    const size_t leaf = m_stagingHost.size() + 1;
    const bool inStaging = m_stagingFd >= 0 && hostDestination.size() > leaf &&
                           hostDestination.compare(0, leaf, m_stagingHost + "/") == 0 &&
                           hostDestination.find('/', leaf) == std::string::npos;
    return macsim::host::linkat(AT_FDCWD, DescriptorPath(m_fd).c_str(), inStaging ? m_stagingFd : AT_FDCWD,
                    inStaging ? hostDestination.c_str() + leaf : hostDestination.c_str(),
                    AT_SYMLINK_FOLLOW) == 0;
}

bool PendingFile::LooksLikeProgram(const unsigned char* head, size_t n)
{
    if (n >= 2 && head[0] == '#' && head[1] == '!')
        return true;
    if (n < 4)
        return false;
    const uint32_t word = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 | head[3];
    switch (word) {
    case 0x7F454C46:  // ELF
    case 0xFEEDFACE:  // Mach-O, either word size and byte order
    case 0xFEEDFACF:
    case 0xCEFAEDFE:
    case 0xCFFAEDFE:
    case 0xCAFEBABE:  // Mach-O for several processors
        return true;
    default:
        return false;
    }
}

bool PendingFile::Write(const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    for (size_t i = 0; m_headSize < sizeof m_head && i < n; ++i)
        m_head[m_headSize++] = static_cast<unsigned char>(p[i]);
    while (n > 0 && m_fd >= 0) {
        ssize_t written = macsim::write(m_fd, p, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        p += written;
        n -= size_t(written);
    }
    return m_fd >= 0;
}

bool PendingFile::Commit() { return CommitToHost(std::string()); }

bool PendingFile::CommitToHost(const std::string& hostDestination)
{
    if (m_fd < 0)
        return false;
    const bool program = LooksLikeProgram(m_head, m_headSize);
    if (m_unnamed) {
        // It was made with the ordinary mode; a program needs its execute bits before it
        // takes a name.
        if (program && macsim::host::fchmod(m_fd, 0755 & ~macsim::ProcessUmask()) != 0) {
            Discard();
            return false;
        }
        // A new name takes the file at once; a name already there is replaced by a rename.
        if (!hostDestination.empty() && LinkInto(hostDestination)) {
            // Named now, it is counted as any named file: macsim forgets it was without.
            macsim::close(m_fd);
            m_fd = -1;
            m_unnamed = false;
            return true;
        }
        const int fd = m_fd;
        m_fd = -1;
        const bool named = NameInStaging(fd);
        m_fd = fd;
        m_unnamed = !named;
        if (!named) {
            Discard();
            return false;
        }
    }
    bool ok = macsim::host::fchmod(m_fd, (program ? 0755 : 0644) & ~macsim::ProcessUmask()) == 0;
    ok = macsim::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok)
        ok = hostDestination.empty() || m_tempHost.empty()
                 ? macsim::rename(m_temp.c_str(), m_destination.c_str()) == 0
                 : macsim::RenameWithSidecar(m_tempHost, hostDestination) == 0;
    if (!ok) {
        Discard();
        return false;
    }
    m_temp.clear();
    return true;
}

bool PendingFile::KeepReplaced(KeptFiles& kept, const std::string& hostDestination)
{
    std::string host = hostDestination;
    if (host.empty()) {
        macsim::ResolvedPath resolved;
        if (const int err = macsim::ResolveMacPath(m_destination, macsim::LeafLink::Keep, resolved)) {
            Discard();
            errno = err;
            return false;
        }
        host = resolved.host;
    }
    if (const int err = kept.Keep(host)) {
        Discard();
        errno = err;
        return false;
    }
    return true;
}

void PendingFile::Discard()
{
    if (m_fd >= 0) {
        // A file without a name gives its room back as it closes.
        if (m_unnamed)
            macsim::MountTable::GiveBackOpenFile(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }
    m_unnamed = false;
    if (!m_temp.empty()) {
        if (m_tempHost.empty())
            macsim::unlink(m_temp.c_str());
        else
            macsim::DeleteWithSidecar(m_tempHost);
        m_temp.clear();
    }
}
