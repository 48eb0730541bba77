#include "PendingFile.h"

#include "MacPathResolver.h"
#include "Posix.h"
#include "WYNPath.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

bool PendingFile::SetDestination(const WCHAR* destination)
{
    Discard();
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
    std::string name = folder + "/.wynpart-XXXXXX";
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

bool PendingFile::CreateInHost(const WCHAR* destination, const std::string& stagingFolder,
                               const std::string& stagingHost)
{
    if (!SetDestination(destination))
        return false;
    std::string name = stagingHost + "/.wynpart-XXXXXX";
    m_fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_tempHost = name;
    m_temp = stagingFolder + name.substr(name.rfind('/'));
    return true;
}

bool PendingFile::Write(const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0 && m_fd >= 0) {
        ssize_t written = ::write(m_fd, p, n);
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
    bool ok = ::fchmod(m_fd, 0644 & ~macsim::ProcessUmask()) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok)
        ok = hostDestination.empty() || m_tempHost.empty()
                 ? macsim::rename(m_temp.c_str(), m_destination.c_str()) == 0
                 : ::rename(m_tempHost.c_str(), hostDestination.c_str()) == 0;
    if (!ok) {
        Discard();
        return false;
    }
    m_temp.clear();
    return true;
}

void PendingFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        if (m_tempHost.empty())
            macsim::unlink(m_temp.c_str());
        else
            ::unlink(m_tempHost.c_str());
        m_temp.clear();
    }
}
