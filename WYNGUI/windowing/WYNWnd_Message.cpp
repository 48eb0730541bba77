// Message boxes over a window.
#include "WYNApplication.h"
#include "WYNMessageBoxHook.h"
#include "WYNWnd.h"

namespace {
// The caption is the application's name, and both helpers give an empty string when no application
// exists.
WYNString Caption() { return pWYNApplication ? pWYNApplication->GetAppName() : WYNString(); }
WYNString Text(UINT id) { return pWYNApplication ? pWYNApplication->GetString(id) : WYNString(); }
}  // namespace

int WYNWnd::Message(const WCHAR* text, UINT flags) { return WYNShowMessageBox(this, text, Caption(), flags, -1); }

int WYNWnd::Message(UINT stringId, UINT flags) { return Message(Text(stringId), flags); }

int WYNWnd::Message(UINT stringId, const WCHAR* argument, UINT flags)
{
    // WYNFormatMessageText merges the arguments into the loaded string; the one-argument form
    // passes null for the second.
    return Message(WYNFormatMessageText(Text(stringId), argument, nullptr), flags);
}

int WYNWnd::Message(UINT stringId, const WCHAR* first, const WCHAR* second, UINT flags)
{
    return Message(WYNFormatMessageText(Text(stringId), first, second), flags);
}
