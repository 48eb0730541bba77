// The error log: one line per call, "Error on <date and time>: <message>", appended to
// "errorlog.txt" in the application's folder unless another file is named. A log past
// 10,000,000 bytes starts again empty before the next line, so it never grows without end.
#pragma once

#include "WYNTypes.h"

// The log's path (either separator); null or empty goes back to the default. A log open
// on another path is closed.
void WYNSetErrorLogFileLoc(const WCHAR* path);
// Appends one line; nothing is written when the log cannot be opened.
void WYNErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
