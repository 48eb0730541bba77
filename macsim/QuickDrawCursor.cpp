// The cursor. Nothing is drawn on the host; every call is recorded so that tests and the
// display can see which cursor the program asked for.
#include "QuickDraw.h"

#include <mutex>

namespace {

// Shared by every cursor call below; one mutex guards both the state and the call log, so a reader
// never sees one updated without the other.
struct CursorRecord {
    std::mutex mutex;
    macsim::CursorState state;
    std::vector<std::string> calls;
};

// A function-local static is built on first use with thread-safe initialisation, so a call made
// during another file's static setup still finds a constructed record.
CursorRecord& Record()
{
    static CursorRecord record;
    return record;
}

}  // namespace

// Zeroes hideLevel outright, so one InitCursor undoes any number of earlier HideCursor calls and
// brings back the arrow theme cursor.
void InitCursor()
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.state.kind = macsim::CursorState::Kind::arrow;
    r.state.theme = kThemeArrowCursor;
    r.state.hideLevel = 0;
    r.state.obscured = false;
    r.calls.push_back("InitCursor");
}

// A null cursor keeps the previous kind and image; either way obscured is cleared, as
// SetThemeCursor also does.
void SetCursor(const Cursor* crsr)
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (crsr) {
        r.state.kind = macsim::CursorState::Kind::custom;
        r.state.custom = *crsr;
    }
    r.state.obscured = false;
    r.calls.push_back("SetCursor");
}

OSStatus SetThemeCursor(ThemeCursor cursor)
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.state.kind = macsim::CursorState::Kind::theme;
    r.state.theme = cursor;
    r.state.obscured = false;
    r.calls.push_back("SetThemeCursor " + std::to_string(cursor));
    return noErr;
}

// Hiding nests: after two HideCursor calls it takes two ShowCursor calls before hideLevel is back
// at 0.
void HideCursor()
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.state.hideLevel;
    r.calls.push_back("HideCursor");
}

void ShowCursor()
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Showing more often than hiding leaves the cursor shown, never "more than shown".
    if (r.state.hideLevel > 0) --r.state.hideLevel;
    r.calls.push_back("ShowCursor");
}

void ObscureCursor()
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.state.obscured = true;
    r.calls.push_back("ObscureCursor");
}

OSStatus QDDisplayWaitCursor(Boolean on)
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.state.waitCursor = on != 0;
    r.calls.push_back(on ? "QDDisplayWaitCursor 1" : "QDDisplayWaitCursor 0");
    return noErr;
}

namespace macsim {

// Returns a copy taken under the lock, so the caller may read it while other threads keep changing
// the record.
CursorState CurrentCursor()
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.state;
}

std::vector<std::string> CursorCalls()
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.calls;
}

// Puts the state back to CursorState's default values and empties the call log.
void ResetCursor()
{
    CursorRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.state = CursorState{};
    r.calls.clear();
}

}  // namespace macsim
