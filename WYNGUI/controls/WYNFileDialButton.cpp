#include "WYNFileDialButton.h"

// Creates a push button titled m_title at PlatformRect in the dialog window; Adopt adds it to the
// dialog, or gives null if creation failed.
ControlRef WYNFileDialButton::MakeControl(NavCBRec* rec)
{
    Rect bounds = PlatformRect();
    CFStringRef title = WYNCreateCFString(m_title);
    ControlRef control = nullptr;
    OSStatus made = CreatePushButtonControl(rec->window, &bounds, title, &control);
    CFRelease(title);
    return Adopt(rec, made, control);
}
