/*
 * The base of the controls a file dialog adds to its custom area. Each one stores a doubled
 * rectangle, a title, its layout rules and its id. Subclasses' MakeControl builds the platform
 * control, and Adopt registers it with the dialog. Title and bounds are read from the platform
 * control once it exists, and from the stored fields before that. It also converts text between
 * UTF-16 and CFString.
 */
#include "WYNFileDialControl.h"

#include <algorithm>
#include <string>

WYNString WYNFileDialControl::serarien;

namespace {

std::u16string Replaced(std::u16string text, const std::u16string& from, const std::u16string& to)
{
    // The search resumes after the inserted text, so a replacement that contains from is not
    // matched again; "\r" to "\r\n" resumes past the "\n".
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

CFStringRef WYNCreateCFString(const WCHAR* text)
{
    // A null text becomes an empty CFString.
    std::u16string units = text ? text : u"";
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()), CFIndex(units.size()));
}

WYNString WYNStringFromCF(CFStringRef text)
{
    if (!text)
        return WYNString();
    CFIndex length = CFStringGetLength(text);
    std::u16string units(size_t(length), u'\0');
    CFStringGetCharacters(text, CFRange{0, length}, reinterpret_cast<UniChar*>(&units[0]));
    return WYNString(units.c_str(), int(length));
}

WYNFileDialControl::WYNFileDialControl(int id, const WYNRect& rect, const WYNString& title, BordAdjust first,
                                       int firstOffset, BordAdjust second, int secondOffset)
    : m_rect(rect.left * 2, rect.top * 2, rect.right * 2, rect.bottom * 2),
      m_title(title),
      m_nID(id),
      m_firstRule(first),
      m_secondRule(second),
      m_firstOffset(firstOffset),
      m_secondOffset(secondOffset)
{
}

ControlRef WYNFileDialControl::MakeControl(NavCBRec*) { return nullptr; }

Rect WYNFileDialControl::PlatformRect() const
{
    // The platform Rect takes top, left, bottom, right in 16-bit fields.
    return Rect{SInt16(m_rect.top), SInt16(m_rect.left), SInt16(m_rect.bottom), SInt16(m_rect.right)};
}

ControlRef WYNFileDialControl::Adopt(NavCBRec* rec, OSStatus made, ControlRef control)
{
    // On failure nothing is added to the dialog and null is returned.
    if (made != noErr || !control)
        return nullptr;
    NavCustomControl(rec->context, kNavCtlAddControl, control);
    return control;
}

void WYNFileDialControl::SetTitle(const WYNString& title)
{
    m_title = title;
    if (m_control) {
        // The platform control holds "\r" line ends; GetTitle turns them back into "\r\n".
        std::u16string text = Replaced(static_cast<const WCHAR*>(title), u"\r\n", u"\r");
        CFStringRef cf = WYNCreateCFString(text.c_str());
        SetControlData(m_control, 5, kControlEditTextCFStringTag, sizeof cf, &cf);
        CFRelease(cf);
    }
    PostRedraw();
}

void WYNFileDialControl::GetTitle(WYNString& out, int maximum)
{
    if (m_control) {
        CFStringRef cf = nullptr;
        if (GetControlData(m_control, 5, kControlEditTextCFStringTag, sizeof cf, &cf, nullptr) == noErr && cf) {
            std::u16string text = static_cast<const WCHAR*>(WYNStringFromCF(cf));
            CFRelease(cf);
            // The cut to maximum - 1 counts platform units, before "\r" is widened back to "\r\n".
            text.resize(std::min(text.size(), size_t(std::max(maximum - 1, 0))));
            m_title = Replaced(text, u"\r", u"\r\n").c_str();
        }
    }
    out = m_title;
}

void WYNFileDialControl::GetTitle(WCHAR* buffer, int maximum)
{
    if (!buffer || maximum <= 0)
        return;
    WYNString title;
    GetTitle(title, maximum);
    // Copies at most maximum - 1 units and always ends with a 0.
    int n = std::min(title.GetLength(), maximum - 1);
    std::copy(static_cast<const WCHAR*>(title), static_cast<const WCHAR*>(title) + n, buffer);
    buffer[n] = 0;
}

void WYNFileDialControl::GetRect(WYNRect& out) const
{
    Rect bounds{};
    if (m_control)
        GetControlBounds(m_control, &bounds);
    // Once the control exists, its platform bounds are returned in place of the stored rectangle.
    out = m_control ? WYNRect(bounds.left, bounds.top, bounds.right, bounds.bottom) : m_rect;
}
