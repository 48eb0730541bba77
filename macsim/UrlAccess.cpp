/*
 * Implements URL Access on libcurl: each reference holds its own easy handle inside its own multi
 * handle, and URLOpen lists it in gOpen. URLIdle copies that list and runs Step on each open
 * reference, which performs the multi handle once without blocking, hands queued blocks to the
 * notifier, and at the end stops the transfer and reports success or error. The write callback
 * queues the bytes received, and URLGetBuffer and URLReleaseBuffer lend them out one block at a
 * time.
 */
#include "UrlAccess.h"

#include "CurlLibrary.h"
#include "MacsimRoot.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct OpaqueURLReference {
    std::string url;  // as curl is to fetch it (file URLs mapped onto the host)
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    URLNotifyUPP notify = nullptr;
    URLEventMask mask = 0;
    void* context = nullptr;
    bool open = false;
    bool initiated = false;
    bool finished = false;
    UInt32 received = 0;
    // Blocks from the write callback in arrival order, one per call, waiting for the notifier.
    std::deque<std::vector<char>> pending;
    // The block URLGetBuffer handed out; URLReleaseBuffer checks the caller's pointer against this
    // vector's data.
    std::vector<char> lent;
    bool hasLent = false;
};

namespace {

std::mutex gLock;                          // guards gOpen
std::vector<OpaqueURLReference*> gOpen;    // references with a transfer under way

// Every reference is made after the library was loaded.
const macsim::CurlLibrary& Lib() { return *macsim::Curl(); }

bool StartsWith(const std::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// "file:///a/b" names /a/b on the simulated volume: the URL curl reads is that path's
// place under the root, so a file URL never reaches outside it.
bool MapFileUrl(const std::string& url, std::string& mapped)
{
    std::string rest = url.substr(7);  // after "file://"
    if (StartsWith(rest, "localhost/"))
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return false;
    int length = 0;
    char* decoded = Lib().easy_unescape(nullptr, rest.c_str(), int(rest.size()), &length);
    if (!decoded)
        return false;
    std::string macPath(decoded, size_t(length));
    Lib().free(decoded);
    std::string host;
    if (macPath.find('\0') != std::string::npos || !macsim::HostPath(macPath, host))
        return false;
    mapped = "file://";
    static const char kHex[] = "0123456789ABCDEF";
    // Re-encodes the host path so curl reads it as given: letters, digits, '/' and -._~ pass, and
    // every other byte becomes %XX in upper-case hex, so a space becomes %20.
    for (unsigned char c : host) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            mapped += char(c);
        } else {
            mapped += '%';
            mapped += kHex[c >> 4];
            mapped += kHex[c & 15];
        }
    }
    return true;
}

// Write callback of curl: copies the whole chunk and answers its full length, since any other
// answer makes curl fail the transfer.
size_t Receive(char* data, size_t size, size_t count, void* user)
{
    auto* ref = static_cast<OpaqueURLReference*>(user);
    size_t n = size * count;
    ref->pending.emplace_back(data, data + n);
    return n;
}

void Notify(OpaqueURLReference* ref, URLEvent event, OSStatus error = 0)
{
    // Each event owns bit event-1 of the mask, so kURLDataAvailableEvent (21) is bit 20
    // (0x100000); a null notifier hears nothing.
    if (!ref->notify || !(ref->mask & (1u << (event - 1))))
        return;
    URLEventInfo info{ref, event, ref->received, error};
    ref->notify(ref->context, event, &info);
}

void StopTransfer(OpaqueURLReference* ref)
{
    if (ref->multi && ref->easy)
        Lib().multi_remove_handle(ref->multi, ref->easy);
    std::lock_guard<std::mutex> hold(gLock);
    gOpen.erase(std::remove(gOpen.begin(), gOpen.end(), ref), gOpen.end());
    ref->open = false;
}

// One pass of one transfer: whatever arrived is handed to the notifier, then the end.
void Step(OpaqueURLReference* ref)
{
    if (!ref->initiated) {
        ref->initiated = true;
        Notify(ref, kURLInitiatedEvent);
    }
    int running = 0;
    Lib().multi_perform(ref->multi, &running);
    bool gotData = !ref->pending.empty();
    // received grows before the notifier runs, so currentSize includes the block on offer. A
    // notifier that calls URLGetBuffer shrinks the queue itself; otherwise the front block is
    // dropped, so the loop always ends. Checking open stops delivery once the notifier aborts.
    while (ref->open && !ref->pending.empty()) {
        ref->received += UInt32(ref->pending.front().size());
        size_t before = ref->pending.size();
        Notify(ref, kURLDataAvailableEvent);
        if (ref->pending.size() == before && before > 0)
            ref->pending.pop_front();  // not taken: dropped
    }
    if (gotData && ref->open)
        Notify(ref, kURLPercentEvent);
    // While curl still runs the transfer, or after the notifier stopped it, the end is left for a
    // later pass.
    if (running || !ref->open)
        return;
    // Without a done message the result stays a receive error; an HTTP status of 400 or above
    // arrives as CURLE_HTTP_RETURNED_ERROR because of CURLOPT_FAILONERROR.
    CURLcode result = CURLE_RECV_ERROR;
    int left = 0;
    while (CURLMsg* msg = Lib().multi_info_read(ref->multi, &left))
        if (msg->msg == CURLMSG_DONE)
            result = msg->data.result;
    // Stops first, so the reference is no longer listed or open when the notifier hears the final
    // event.
    StopTransfer(ref);
    ref->finished = true;
    if (result == CURLE_OK)
        Notify(ref, kURLCompletedEvent);
    else
        Notify(ref, kURLErrorOccurredEvent,
               result == CURLE_HTTP_RETURNED_ERROR ? kURLServerError : kURLTransferError);
}

// What every request of a reference shares: the URL, the protocols it may use (a redirect
// never leads to a local file), failing on an HTTP error, and no proxy for this machine.
void SetRequestOptions(CURL* e, const std::string& url)
{
    const macsim::CurlLibrary& curl = Lib();
    curl.easy_setopt(e, CURLOPT_URL, url.c_str());
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl.easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace

URLNotifyUPP NewURLNotifyUPP(URLNotifyProcPtr proc) { return proc; }
void DisposeURLNotifyUPP(URLNotifyUPP) {}

OSStatus URLNewReference(const char* url, URLReference* ref)
{
    if (!url || !ref)
        return paramErr;
    *ref = nullptr;
    if (!macsim::Curl())
        return kURLUnsupportedSchemeError;
    std::string text(url);
    std::string target;
    if (StartsWith(text, "http://") || StartsWith(text, "https://"))
        target = text;
    else if (StartsWith(text, "file://")) {
        if (!MapFileUrl(text, target))
            return kURLInvalidURLReferenceError;
    } else
        return kURLUnsupportedSchemeError;
    auto* made = new OpaqueURLReference;
    made->url = target;
    *ref = made;
    return noErr;
}

OSStatus URLDisposeReference(URLReference ref)
{
    if (!ref)
        return kURLInvalidURLReferenceError;
    if (ref->open)
        StopTransfer(ref);
    if (ref->easy)
        Lib().easy_cleanup(ref->easy);
    if (ref->multi)
        Lib().multi_cleanup(ref->multi);
    delete ref;
    return noErr;
}


OSStatus URLOpen(URLReference ref, void* destination, URLOpenFlags, URLNotifyUPP notify,
                 URLEventMask mask, void* userContext)
{
    if (!ref)
        return kURLInvalidURLReferenceError;
    // A reference opens only once; an easy handle left from an earlier open attempt also refuses
    // it.
    if (destination || ref->open || ref->easy)
        return kURLInvalidCallError;
    ref->easy = Lib().easy_init();
    ref->multi = Lib().multi_init();
    if (!ref->easy || !ref->multi)
        return memFullErr;
    CURL* e = ref->easy;
    SetRequestOptions(e, ref->url);
    Lib().easy_setopt(e, CURLOPT_WRITEFUNCTION, Receive);
    Lib().easy_setopt(e, CURLOPT_WRITEDATA, ref);
    ref->notify = notify;
    ref->mask = mask;
    ref->context = userContext;
    if (Lib().multi_add_handle(ref->multi, e) != CURLM_OK)
        return kURLTransferError;
    ref->open = true;
    std::lock_guard<std::mutex> hold(gLock);
    gOpen.push_back(ref);
    return noErr;
}

OSStatus URLGetResourceSize(URLReference ref, SInt64* size)
{
    if (!ref)
        return kURLInvalidURLReferenceError;
    if (!size)
        return paramErr;
    *size = 0;
    // A separate handle asks for the headers only, with short time limits, and blocks the caller;
    // an open transfer of the same reference is untouched.
    CURL* e = Lib().easy_init();
    if (!e)
        return memFullErr;
    SetRequestOptions(e, ref->url);
    Lib().easy_setopt(e, CURLOPT_NOBODY, 1L);
    Lib().easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 5L);
    Lib().easy_setopt(e, CURLOPT_TIMEOUT, 10L);
    const CURLcode result = Lib().easy_perform(e);
    // Stays -1 when the server sends no length, which answers kURLTransferError.
    curl_off_t length = -1;
    if (result == CURLE_OK)
        Lib().easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    Lib().easy_cleanup(e);
    if (result == CURLE_HTTP_RETURNED_ERROR)
        return kURLServerError;
    if (result != CURLE_OK || length < 0)
        return kURLTransferError;
    *size = SInt64(length);
    return noErr;
}

OSStatus URLIdle()
{
    std::vector<OpaqueURLReference*> open;
    {
        std::lock_guard<std::mutex> hold(gLock);
        // Works on a copy so a notifier that aborts or opens a transfer may change gOpen during
        // the loop; the open check skips references stopped meanwhile.
        open = gOpen;
    }
    for (OpaqueURLReference* ref : open)
        if (ref->open)
            Step(ref);
    return noErr;
}

OSStatus URLAbort(URLReference ref)
{
    if (!ref)
        return kURLInvalidURLReferenceError;
    if (ref->open)
        StopTransfer(ref);
    // Queued blocks are thrown away; a block already lent stays until it is released.
    ref->pending.clear();
    ref->finished = true;
    return noErr;
}

OSStatus URLGetBuffer(URLReference ref, void** buffer, size_t* size)
{
    if (!ref || !buffer || !size)
        return paramErr;
    if (ref->hasLent || ref->pending.empty())
        return kURLInvalidCallError;
    ref->lent = std::move(ref->pending.front());
    ref->pending.pop_front();
    ref->hasLent = true;
    *buffer = ref->lent.data();
    *size = ref->lent.size();
    return noErr;
}

OSStatus URLReleaseBuffer(URLReference ref, void* buffer)
{
    if (!ref || !ref->hasLent || buffer != ref->lent.data())
        return paramErr;
    ref->lent.clear();
    ref->hasLent = false;
    return noErr;
}
