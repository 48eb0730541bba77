#include "Tarvik.h"

#include "AppleEvents.h"
#include "Files.h"
#include "Folders.h"
#include "Navigation.h"

#include <algorithm>
#include <cstring>

#define TARVIK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char kSuffix[] = "/Nimbo 2.0 Demo";
constexpr size_t kLocationSize = 500;

void SetPascal(Str255 out, const char* text)
{
    size_t length = std::strlen(text);
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text, length);
}

// Where the dialog opens: "/" and the name of the Applications folder the system reports,
// so the dialog opens at the machine's applications even when the system names a folder
// inside a home folder.
void DefaultLocation(char (&location)[kLocationSize])
{
    std::strcpy(location, "/Applications");
    FSRef folder;
    char path[kLocationSize];
    if (FSFindFolder(0, kApplicationsFolderType, kCreateFolder, &folder) != noErr ||
        FSRefMakePath(&folder, reinterpret_cast<UInt8*>(path), sizeof path) != noErr)
        return;
    if (const char* slash = std::strrchr(path, '/'))
        std::strcpy(location, slash);  // shorter than path, so it fits
}

// An 'fss ' descriptor of a folder; false when the folder cannot be reached.
bool FolderDescriptor(const char* path, AEDesc& desc)
{
    FSRef ref;
    FSSpec spec;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) == noErr &&
           FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr &&
           AECreateDesc(typeFSS, &spec, sizeof spec, &desc) == noErr;
}

// The path of the reply's first item into out; false when there is none or it does not fit.
bool FirstChosenPath(const NavReplyRecord& reply, char* out, int size)
{
    SInt32 count = 0;
    if (AECountItems(&reply.selection, &count) != noErr || count < 1)
        return false;
    FSSpec spec;
    AEKeyword keyword;
    DescType type;
    Size actual = 0;
    FSRef ref;
    return AEGetNthPtr(&reply.selection, 1, typeFSS, &keyword, &type, &spec, sizeof spec, &actual) == noErr &&
           FSpMakeFSRef(&spec, &ref) == noErr &&
           FSRefMakePath(&ref, reinterpret_cast<UInt8*>(out), static_cast<UInt32>(size)) == noErr;
}

}  // namespace

TARVIK_EXPORT int SelectKalmoFolder(char* out, int size)
{
    if (!out || size <= 0)
        return 0;
    char location[kLocationSize];
    DefaultLocation(location);
    AEDesc desc{typeNull, nullptr};
    if (!FolderDescriptor(location, desc))
        return 0;

    NavDialogOptions options;
    std::memset(&options, 0, sizeof options);
    options.version = 0;
    options.location = Point{-1, -1};
    SetPascal(options.clientName, "Wyn installer");
    SetPascal(options.windowTitle, "Nimbo 2.0 Installation");
    SetPascal(options.message, "Please select Kalmo 3D plugins folder.");

    NavReplyRecord reply;
    OSErr err = NavChooseFolder(&desc, &reply, &options, nullptr, nullptr, nullptr);
    AEDisposeDesc(&desc);
    if (err != noErr)
        return 0;
    // A path that does not fit is no answer: the caller would read a cut or unterminated one.
    bool chosen = reply.validRecord && FirstChosenPath(reply, out, size);
    NavDisposeReply(&reply);
    return chosen ? 1 : 0;
}

TARVIK_EXPORT int SearchInstallPath(const char*, char* out, int size)
{
    int result = SelectKalmoFolder(out, size);
    if (result) {
        size_t used = std::strlen(out);  // terminated within size by the chooser
        size_t room = static_cast<size_t>(size) - 1 - used;
        size_t count = std::min(room, sizeof kSuffix - 1);
        std::memcpy(out + used, kSuffix, count);
        out[used + count] = '\0';
    }
    return result;
}

TARVIK_EXPORT void GetPathFromRegistry(char*, int) {}
