#include "WYNFileDialEditText.h"

// Creates a single-line Unicode text entry prefilled with m_title in the dialog window and
// registers it through Adopt.
ControlRef WYNFileDialEditText::MakeControl(NavCBRec* rec)
{
    Rect bounds = PlatformRect();
    CFStringRef title = WYNCreateCFString(m_title);
    ControlRef control = nullptr;
    OSStatus made = CreateEditUnicodeTextControl(rec->window, &bounds, title, false, nullptr, &control);
    CFRelease(title);
    return Adopt(rec, made, control);
}
