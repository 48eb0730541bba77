/*
 * Loads libcurl with dlopen the first time it is asked for and fills a table of its function
 * pointers, so callers reach curl only through Curl(). Load binds each entry point by name and
 * then runs the library's global initialisation, writing the reason to standard error when either
 * fails. Curl() runs Load once under std::call_once, so simultaneous first callers wait for the
 * same attempt, and later calls give the same answer without trying again.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace macsim {

namespace {

template <typename F>
bool Bind(void* library, const char* name, F& to)
{
    to = reinterpret_cast<F>(dlsym(library, name));
    return to != nullptr;
}

bool Load(CurlLibrary& c)
{
    void* library = dlopen(MACSIM_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "macsim: URLs cannot be fetched: %s\n", dlerror());
        return false;
    }
    const bool all = Bind(library, "curl_global_init", c.global_init) &&
                     Bind(library, "curl_easy_unescape", c.easy_unescape) && Bind(library, "curl_free", c.free) &&
                     Bind(library, "curl_easy_init", c.easy_init) && Bind(library, "curl_easy_setopt", c.easy_setopt) &&
                     Bind(library, "curl_easy_perform", c.easy_perform) &&
                     Bind(library, "curl_easy_getinfo", c.easy_getinfo) &&
                     Bind(library, "curl_easy_cleanup", c.easy_cleanup) && Bind(library, "curl_multi_init", c.multi_init) &&
                     Bind(library, "curl_multi_add_handle", c.multi_add_handle) &&
                     Bind(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
                     Bind(library, "curl_multi_perform", c.multi_perform) &&
                     Bind(library, "curl_multi_info_read", c.multi_info_read) &&
                     Bind(library, "curl_multi_cleanup", c.multi_cleanup);
    // The && chain stops at the first name dlsym cannot find, leaving later pointers unset, so
    // global_init is called only when every binding succeeded.
    if (!all || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "macsim: URLs cannot be fetched: %s is not a usable libcurl\n", MACSIM_CURL_SONAME);
        return false;
    }
    // Loaded for the life of the process: transfers may be under way at exit.
    return true;
}

}  // namespace

const CurlLibrary* Curl()
{
    static CurlLibrary library{};
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = Load(library); });
    return loaded ? &library : nullptr;
}

}  // namespace macsim
