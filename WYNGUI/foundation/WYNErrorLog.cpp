/*
 * Appends timestamped lines to an error log under one lock. The file is opened on first use at the
 * set path or next to the executable, stays open, and is checked for size before every line.
 * Setting a new path closes the open file, so the next line opens the new one.
 */
#include "WYNErrorLog.h"

#include "WYNPath.h"
#include "WYNStdio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace {

constexpr long kRestartSize = 10000000;

std::mutex gLock;
std::u16string gPath;  // as set; empty for the default
FILE* gLog = nullptr;

std::u16string LogPath()
{
    if (!gPath.empty())
        return gPath;
    WCHAR module[MAX_PATH];
    if (WYNGetModuleFileName(nullptr, module, MAX_PATH) == 0)
        return u"";
    std::u16string folder = module;
    // With no separator, npos + 1 wraps to 0 and the result is just "errorlog.txt".
    return folder.substr(0, folder.find_last_of(u"\\/") + 1) + u"errorlog.txt";
}

// The log open for appending, emptied first when it has grown past the limit.
FILE* OpenLog()
{
    if (!gLog) {
        std::u16string path = LogPath();
        if (path.empty())
            return nullptr;
        gLog = WYNfopen(path.c_str(), "a+");
    }
    // The size is checked on every call; reopening with "w" empties the file. If that fails, gLog
    // is null and the next call tries again.
    if (gLog && std::fseek(gLog, 0, SEEK_END) == 0 && std::ftell(gLog) > kRestartSize) {
        std::fclose(gLog);
        gLog = WYNfopen(LogPath().c_str(), "w");
    }
    return gLog;
}

}  // namespace

void WYNSetErrorLogFileLoc(const WCHAR* path)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (gLog) {
        std::fclose(gLog);
        gLog = nullptr;
    }
    gPath = path ? path : u"";
}

void WYNErrorLog(const char* format, ...)
{
    std::lock_guard<std::mutex> hold(gLock);
    FILE* log = OpenLog();
    if (!log || !format)
        return;
    time_t now = std::time(nullptr);
    char when[64] = "";
    ctime_r(&now, when);
    // ctime_r ends its text with a newline, which is cut here.
    when[std::strcspn(when, "\r\n")] = 0;
    std::fprintf(log, "Error on %s: ", when);
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    // Flushing each line keeps it on disk when the process ends abruptly.
    std::fflush(log);
}
