/*
 * Records each choose-folder dialog's default location and option texts in a process-wide list
 * guarded by a mutex. It then takes the answer from the test queue or, under X11, from a folder
 * chooser window, and turns a folder answer into a reply whose selection holds one file-URL item.
 * PathOfFileDescriptor turns 'fss ', FSRef or file-URL descriptors into simulated paths by way of
 * an FSRef. ShownChooseFolderDialogs hands tests a copy of the list, ForgetChooseFolderDialogs
 * empties it, and NavDisposeReply releases a reply's selection.
 */
#include "Navigation.h"

#include "Display.h"
#include "FolderChooser.h"
#include "MacPathResolver.h"
#include "TestApi.h"

#include <cstring>
#include <mutex>

namespace macsim {
namespace {

// Pairs the list with its mutex; every read and write of the list locks it.
struct ShownState {
    std::mutex mutex;
    std::vector<ShownChooseFolder> shown;
};

ShownState& Shown()
{
    // Built on first use, so it exists before the first dialog records itself.
    static ShownState state;
    return state;
}

// A Pascal string's first byte is its length: "\x03abc" gives "abc", and a zero length byte gives
// "".
std::string PascalText(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text) + 1, text[0]); }

std::string PathOfRef(const FSRef& ref)
{
    UInt8 path[kMaxMacPath + 1];
    // A path that cannot be made, or does not fit the buffer, yields "".
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<const char*>(path) : "";
}

}  // namespace

std::string PathOfFileDescriptor(const AEDesc* desc)
{
    if (!desc || desc->descriptorType == typeNull)
        return "";
    // Copies the descriptor's data so its type-specific layout can be checked by size before it is
    // reinterpreted.
    std::vector<UInt8> bytes(size_t(AEGetDescDataSize(desc)));
    if (AEGetDescData(desc, bytes.data(), Size(bytes.size())) != noErr)
        return "";
    FSRef ref;
    OSStatus err = paramErr;
    // A size mismatch falls through with err still paramErr, so the result is "".
    if (desc->descriptorType == typeFSS && bytes.size() == sizeof(FSSpec)) {
        FSSpec spec;
        std::memcpy(&spec, bytes.data(), sizeof spec);
        err = FSpMakeFSRef(&spec, &ref);
    } else if (desc->descriptorType == typeFSRef && bytes.size() == sizeof(FSRef)) {
        std::memcpy(&ref, bytes.data(), sizeof ref);
        err = noErr;
    } else if (desc->descriptorType == typeFileURL) {
        // URL bytes carry no terminator, so they are copied into a string to get one for
        // FSPathMakeRef.
        std::string path(bytes.begin(), bytes.end());
        err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    }
    // Going back through PathOfRef gives every descriptor kind the same path form.
    return err == noErr ? PathOfRef(ref) : "";
}

std::vector<ShownChooseFolder> ShownChooseFolderDialogs()
{
    std::lock_guard<std::mutex> hold(Shown().mutex);
    // Returns a copy, so callers read it without holding the lock.
    return Shown().shown;
}

void ForgetChooseFolderDialogs()
{
    std::lock_guard<std::mutex> hold(Shown().mutex);
    Shown().shown.clear();
}

}  // namespace macsim

OSErr NavChooseFolder(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                      NavEventUPP, NavObjectFilterUPP, void*)
{
    if (!reply)
        return paramErr;
    // Zeroing leaves validRecord false, so every early return below reads as a cancel or a
    // failure.
    std::memset(reply, 0, sizeof *reply);
    reply->selection = AEDesc{typeNull, nullptr};

    // Recorded before any answer is taken, so cancelled and failed dialogs are listed too.
    macsim::ShownChooseFolder shown;
    shown.defaultLocation = macsim::PathOfFileDescriptor(defaultLocation);
    if (dialogOptions) {
        shown.windowTitle = macsim::PascalText(dialogOptions->windowTitle);
        shown.message = macsim::PascalText(dialogOptions->message);
        shown.clientName = macsim::PascalText(dialogOptions->clientName);
    }
    {
        std::lock_guard<std::mutex> hold(macsim::Shown().mutex);
        macsim::Shown().shown.push_back(shown);
    }

    std::string answer;
    // A queued answer wins; the chooser window runs only with none queued and an X11 display,
    // otherwise the answer stays empty.
    if (!macsim::TestApi::TakeChooseFolderAnswer(answer) && macsim::Display::Get().IsX11())
        answer = macsim::FolderChooser(shown.defaultLocation, shown.windowTitle, shown.message).Run();
    // Cancel is noErr with the still-invalid reply.
    if (answer.empty())
        return noErr;  // cancelled
    FSRef ref;
    Boolean isDirectory = false;
    OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(answer.c_str()), &ref, &isDirectory);
    if (err != noErr)
        return OSErr(err);
    // An existing file, not a folder, is refused with no selection made.
    if (!isDirectory)
        return dirNFErr;
    std::string chosen = macsim::PathOfRef(ref);
    OSErr made = AECreateList(nullptr, 0, false, &reply->selection);
    if (made == noErr)
        made = AEPutPtr(&reply->selection, 0, typeFileURL, chosen.data(), Size(chosen.size()));
    // On failure the half-built list is released before returning, so the caller gets no selection
    // to dispose.
    if (made != noErr) {
        AEDisposeDesc(&reply->selection);
        return made;
    }
    reply->version = 0;
    reply->validRecord = true;
    return noErr;
}

OSErr NavDisposeReply(NavReplyRecord* reply)
{
    if (!reply)
        return paramErr;
    AEDisposeDesc(&reply->selection);
    reply->validRecord = false;
    return noErr;
}
