// libcurl, loaded the first time a URL is used rather than when the program starts: it
// brings some forty libraries of its own, and most runs never fetch anything.
#pragma once

#include <curl/curl.h>

namespace macsim {

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    char* (*easy_unescape)(CURL* handle, const char* url, int length, int* outlength);
    void (*free)(void* p);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* handle);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* handle);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* handle);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
    CURLMcode (*multi_cleanup)(CURLM* multi);
};

// The library, loaded and initialised once; null when it cannot be loaded (the reason is
// written to standard error the first time).
const CurlLibrary* Curl();

}  // namespace macsim
