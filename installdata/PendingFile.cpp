#include "PendingFile.h"

#include "Posix.h"
#include "WYNFile.h"
#include "WYNPath.h"
#include "WYNTempFiles.h"
#include "WideCLib.h"

namespace {

bool Utf8Path(const std::u16string& path, std::string& utf8)
{
    std::u16string full;
    return WYNMakeFullPath(path.c_str(), full) && WYNPathToUTF8(full, utf8);
}

}  // namespace

bool PendingFile::Create(const WCHAR* destination)
{
    Discard();
    std::u16string dest(destination ? destination : u"");
    for (char16_t& unit : dest)
        if (unit == u'\\')
            unit = u'/';
    size_t slash = dest.rfind(u'/');
    if (slash == std::u16string::npos || slash + 1 == dest.size() ||
        !Utf8Path(dest, m_destination))
        return false;
    std::u16string prefix = dest.substr(0, slash + 1) + u".wynpart-";
    WCHAR temp[1024];
    if (!WYNGenerateFileName(temp, 1024, prefix.c_str(), nullptr, 6))
        return false;
    m_temp = temp;
    if (!Utf8Path(m_temp, m_tempHost) || (m_stream.Init(eStreamFileWrite, temp, 0), !m_stream.GetBuffer()->IsOK())) {
        m_stream.Close();
        WYNDeleteFile(temp);
        m_temp.clear();
        return false;
    }
    m_open = true;
    return true;
}

bool PendingFile::Commit()
{
    if (!m_open)
        return false;
    m_open = false;
    bool written = m_stream.Close();
    if (!written || macsim::chmod(m_tempHost.c_str(), 0644) != 0 ||
        macsim::rename(m_tempHost.c_str(), m_destination.c_str()) != 0) {
        WYNDeleteFile(m_temp.c_str());
        m_temp.clear();
        return false;
    }
    m_temp.clear();
    return true;
}

void PendingFile::Discard()
{
    if (m_open) {
        m_open = false;
        m_stream.Close();
    }
    if (!m_temp.empty()) {
        WYNDeleteFile(m_temp.c_str());
        m_temp.clear();
    }
}
