/*
 * Creates a static text control showing m_title, releasing the title string once the call returns.
 */
#include "WYNFileDialStaticText.h"

ControlRef WYNFileDialStaticText::MakeControl(NavCBRec* rec)
{
    Rect bounds = PlatformRect();
    CFStringRef title = WYNCreateCFString(m_title);
    ControlRef control = nullptr;
    OSStatus made = CreateStaticTextControl(rec->window, &bounds, title, nullptr, &control);
    CFRelease(title);
    return Adopt(rec, made, control);
}
