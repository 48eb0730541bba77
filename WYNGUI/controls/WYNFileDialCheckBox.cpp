#include "WYNFileDialCheckBox.h"

// A file-dialog check box that keeps its state in m_bChecked until the platform control exists,
// and reads it from that control afterwards.
WYNFileDialCheckBox::WYNFileDialCheckBox(bool checked, int id, const WYNRect& rect, const WYNString& title,
                                         BordAdjust first, int firstOffset, BordAdjust second, int secondOffset)
    : WYNFileDialControl(id, rect, title, first, firstOffset, second, secondOffset), m_bChecked(checked)
{
    // Click class 2 here, 1 for text entries and 0 for the base.
    m_nClickClass = 2;
}

ControlRef WYNFileDialCheckBox::MakeControl(NavCBRec* rec)
{
    Rect bounds = PlatformRect();
    CFStringRef title = WYNCreateCFString(m_title);
    ControlRef control = nullptr;
    OSStatus made = CreateCheckBoxControl(rec->window, &bounds, title, m_bChecked, true, &control);
    CFRelease(title);
    return Adopt(rec, made, control);
}

void WYNFileDialCheckBox::CheckButton(bool checked)
{
    m_bChecked = checked;
    // Before the platform control exists, only m_bChecked changes; DynamicInit pushes it through
    // later.
    if (m_control)
        SetControl32BitValue(m_control, checked ? 1 : 0);
    PostRedraw();
}

// Once the control exists, its value is what counts, since the user can toggle it directly.
bool WYNFileDialCheckBox::IsChecked() const { return m_control ? GetControl32BitValue(m_control) != 0 : m_bChecked != 0; }
