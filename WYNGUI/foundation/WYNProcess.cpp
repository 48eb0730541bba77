/*
 * Starts an application bundle from a Windows-style command line. The line is turned to slashes,
 * and the end of its .app component splits the path from the arguments. The path is then resolved
 * with FSRefFromFullPathName, the arguments are written to a file beside the bundle, and
 * LaunchApplication starts the process. Its serial number goes into PROCESS_INFORMATION for the
 * waiting and visibility calls. Plug-ins are loaded by joining the path to the current directory,
 * converting it to UTF-8 and opening it as a CFBundle.
 */
#include "WYNProcess.h"

#include "Processes.h"
#include "WYNPath.h"
#include "WYNStream.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

// Where the application path of a command line (slashes) ends: just past the first
// ".app", in any case, that ends a path component. npos when there is none.
size_t EndOfAppComponent(const std::u16string& line)
{
    std::u16string folded = line;
    // Only ASCII letters are folded, so .APP and .App match while every position stays the same.
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    }
    // The search starts at 1, so a line that begins with .app has no name before the extension.
    for (size_t at = folded.find(u".app", 1); at != std::u16string::npos; at = folded.find(u".app", at + 1)) {
        size_t end = at + 4;
        // The extension must end the line or be followed by a slash or blank: /A/Tool.app -x ends
        // at 11, while /A/Tool.apple is skipped.
        if (end == line.size() || line[end] == u'/' || line[end] == u' ')
            return end;
    }
    return std::u16string::npos;
}

bool WriteArguments(const std::u16string& appPath, const std::u16string& arguments)
{
    // The file goes in the folder holding the bundle, taken up to the last slash; with no slash,
    // the name stands alone.
    std::u16string file = appPath.substr(0, appPath.rfind(u'/') + 1) + u"~arg.tmp";
    ConvertToWinFS(file.data());
    WYNStream stream(eStreamFileWriteHeader, file.c_str(), 1);
    bool ok = stream.WriteString(arguments.c_str());
    // Both the write and the close must succeed.
    return stream.Close() && ok;
}

}  // namespace

int WYNCreateProcess(const WCHAR* commandLine, PROCESS_INFORMATION* info)
{
    if (!commandLine || !info)
        return 0;
    std::u16string line = commandLine;
    ConvertToMacFS(line.data());
    size_t appEnd = EndOfAppComponent(line);
    if (appEnd == std::u16string::npos)
        return 0;
    // The path runs to the first blank after the extension, so Tool.app/Contents/MacOS/tool -x
    // keeps the inner path and passes -x.
    size_t blank = line.find(u' ', appEnd);
    std::u16string path = line.substr(0, blank);
    std::u16string arguments = blank == std::u16string::npos ? u"" : line.substr(blank + 1);
    FSRef ref;
    FSSpec spec;
    if (FSRefFromFullPathName(path.c_str(), &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
        return 0;
    // The arguments are written before the launch, so the file is in place when the process
    // starts; with no arguments, no file is written.
    if (!arguments.empty() && !WriteArguments(path, arguments))
        return 0;
    LaunchParamBlockRec block{};
    block.launchBlockID = extendedBlock;
    block.launchEPBLength = extendedBlockLen;
    block.launchControlFlags = launchContinue | launchNoFileFlags;
    block.launchAppSpec = &spec;
    if (LaunchApplication(&block) != noErr)
        return 0;
    info->psnHigh = block.launchProcessSN.highLongOfPSN;
    info->psnLow = block.launchProcessSN.lowLongOfPSN;
    return 1;
}

void WYNWaitForExit(const PROCESS_INFORMATION* info)
{
    if (!info)
        return;
    ProcessSerialNumber psn{info->psnHigh, info->psnLow};
    ProcessInfoRec record{};
    do {
        // The sleep comes before the first check, so each call waits at least 500 ms; the loop
        // ends once GetProcessInformation fails for the serial number.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    } while (GetProcessInformation(&psn, &record) == noErr);
}

bool WYNIsFrontProcess()
{
    ProcessSerialNumber front, self;
    Boolean same = false;
    return GetFrontProcess(&front) == noErr && GetCurrentProcess(&self) == noErr &&
           SameProcess(&front, &self, &same) == noErr && same;
}

bool WYNGetProcessVersion(const PROCESS_INFORMATION* info)
{
    if (!info)
        return false;
    ProcessSerialNumber psn{info->psnHigh, info->psnLow};
    return IsProcessVisible(&psn);
}

HMODULE WYNLoadLibrary(const WCHAR* bundlePath)
{
    std::u16string full;
    std::string utf8;
    if (!WYNMakeFullPath(bundlePath, full))
        return nullptr;
    ConvertToMacFS(full.data());
    if (!WYNPathToUTF8(full, utf8))
        return nullptr;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, utf8.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    CFRelease(text);
    // A null bundle comes back as null, and a bundle whose executable does not load is released
    // first; a loaded one is never released here.
    if (bundle && !CFBundleLoadExecutable(bundle)) {
        CFRelease(bundle);
        return nullptr;
    }
    return bundle;
}

HMODULE WYNLoadLibraryEx(const WCHAR* bundlePath, void*, DWORD) { return WYNLoadLibrary(bundlePath); }

void* GetProcAddress(HMODULE bundle, const char* functionName)
{
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, functionName, kCFStringEncodingASCII);
    void* address = CFBundleGetFunctionPointerForName(bundle, name);
    CFRelease(name);
    return address;
}

void WYNLGetOpenFileName(void*) {}

void WYNLGetSaveFileName(void*) {}
