/*
 * Creates a group box titled with m_title, releasing the title string once the call returns.
 */
#include "WYNFileDialStaticFrame.h"

ControlRef WYNFileDialStaticFrame::MakeControl(NavCBRec* rec)
{
    Rect bounds = PlatformRect();
    CFStringRef title = WYNCreateCFString(m_title);
    ControlRef control = nullptr;
    OSStatus made = CreateGroupBoxControl(rec->window, &bounds, title, true, &control);
    CFRelease(title);
    return Adopt(rec, made, control);
}
