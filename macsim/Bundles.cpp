/*
 * Maps plug-in bundle folders on the simulated volume to shared objects opened with dlopen.
 * CFBundleCreate resolves a folder URL and hands back the single bundle kept for that resolved
 * path. CFBundleLoadExecutable opens its program, and CFBundleGetFunctionPointerForName looks
 * names up in that handle. One mutex guards the table and every bundle's code handle.
 */
#include "Bundles.h"

#include "FileRefTable.h"
#include "MacPathResolver.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/stat.h>

struct __CFBundle : macsim::CFObject {
    std::string folder;   // simulated path, resolved
    void* code = nullptr;  // dlopen handle once loaded
};

namespace {

std::mutex gLock;

// One bundle per folder; bundles stay loaded for the life of the process, so the table is
// never destroyed (not even at exit, when plug-in code may still run).
std::map<std::string, __CFBundle*>& Bundles()
{
    static auto* table = new std::map<std::string, __CFBundle*>;
    return *table;
}

}  // namespace

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    macsim::ResolvedPath folder;
    struct stat st;
    if (!bundleURL ||
        macsim::ResolveMacPath(macsim::PathOfCFURL(bundleURL), macsim::LeafLink::Follow, folder) != 0 ||
        !folder.exists || ::stat(folder.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    std::lock_guard<std::mutex> hold(gLock);
    // Keyed by the resolved simulated path, so two URLs that resolve to the same folder share one
    // bundle.
    __CFBundle*& bundle = Bundles()[folder.mac];
    if (!bundle) {
        bundle = new __CFBundle;
        bundle->folder = folder.mac;  // the table's own reference keeps it
    }
    // A new bundle ends with two references, the table's and the caller's, so the caller's
    // balanced CFRelease leaves it alive.
    CFRetain(bundle);
    return bundle;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    if (!bundle)
        return false;
    std::lock_guard<std::mutex> hold(gLock);
    if (bundle->code)
        return true;
    // The program is named after the folder's leaf without its last extension: "Tool.wyn" gives
    // "Tool" and "a.b.c" gives "a.b", while ".x" is kept whole.
    std::string name = macsim::LeafOfPath(bundle->folder);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    macsim::ResolvedPath program;
    struct stat st;
    if (macsim::ResolveMacPath(bundle->folder + "/Contents/MacOS/" + name, macsim::LeafLink::Follow,
                               program) != 0 ||
        !program.exists || ::stat(program.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // If dlopen fails, code stays null, so a later call tries again.
    bundle->code = ::dlopen(program.host.c_str(), RTLD_NOW | RTLD_LOCAL);
    return bundle->code != nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
    std::lock_guard<std::mutex> hold(gLock);
    return bundle && bundle->code;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    std::string name = macsim::TextOfCFString(functionName);
    std::lock_guard<std::mutex> hold(gLock);
    if (!bundle || !bundle->code || name.empty())
        return nullptr;
    return ::dlsym(bundle->code, name.c_str());
}
