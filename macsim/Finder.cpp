/*
 * Records each open-items request in one process-wide list guarded by gLock; FinderOpenRequests
 * returns a copy and FinderClearOpenRequests empties it.
 */
#include "Finder.h"

#include <mutex>

namespace macsim {
namespace {

std::mutex gLock;
std::vector<std::vector<std::string>>& Requests()
{
    static std::vector<std::vector<std::string>> requests;
    return requests;
}

}  // namespace

OSErr FinderOpenItems(const std::vector<std::string>& macPaths)
{
    if (macPaths.empty())
        return paramErr;
    std::lock_guard<std::mutex> hold(gLock);
    Requests().push_back(macPaths);
    return noErr;
}

std::vector<std::vector<std::string>> FinderOpenRequests()
{
    std::lock_guard<std::mutex> hold(gLock);
    // A copy, so later appends never change what the caller holds.
    return Requests();
}

void FinderClearOpenRequests()
{
    std::lock_guard<std::mutex> hold(gLock);
    Requests().clear();
}

}  // namespace macsim
