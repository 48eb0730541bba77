/*
 * Draws and measures a list line that shows a picture before its text. The constructor sizes the
 * line from the picture's height, GetItemWidth adds the picture's width to the base width, and
 * DrawItem paints into the list's current item rect: background first, then the picture, then the
 * text, each placed vertically from that rect.
 */
#include "WYNListBoxLineFlag.h"

#include "WYNFont.h"
#include "WYNListBoxCtrl.h"
#include "WYNTrueColorDC.h"

namespace {
// The room the picture leaves around itself in a line.
constexpr int kHeightMargin = 7;
constexpr int kPictureLeft = 6;
constexpr int kTextGap = 5;
}  // namespace

WYNListBoxLineFlag::WYNListBoxLineFlag(WYNListBoxCtrl* list, unsigned pictureId, const WCHAR* text)
    : WYNListBoxLine(list, text, false), m_flag(pictureId, 0u)
{
    // A 16-pixel-high picture gives a 23-pixel line.
    SetHeight(m_flag.height + kHeightMargin);
}

int WYNListBoxLineFlag::GetItemWidth() const { return WYNListBoxLine::GetItemWidth() + m_flag.width; }

void WYNListBoxLineFlag::DrawItem(WYNTrueColorDC* dc, const CLR& text, const CLR& background, const WYNRect*)
{
    const WYNRect item = m_pList->GetItemRect();
    const int L = item.left, T = item.top, R = item.right, B = item.bottom;
    const WYNRect fill(L, T, R + 3, B);
    dc->FillRect(&fill, background);

    const int pw = m_flag.width, ph = m_flag.height;
    // With a 23-pixel item and a 16-pixel picture, pictureBottom is 23 - 3 + 4 = 24 and the
    // picture's top is (24 - 16) / 2 = 4.
    const int pictureBottom = B - ((B - T) - ph) / 2 + 4;
    const WYNRect picture(L + kPictureLeft, T + ((pictureBottom - T) - ph) / 2, L + kPictureLeft + pw, pictureBottom);
    dc->CopyPicture(&m_flag, &picture, WYNTrueColorDC::kNormal);

    const WYNFont* font = m_pList->GetFont();
    // With no font the text is placed as if it had zero height.
    const int fh = font ? font->height : 0;
    const int textBottom = B - ((B - T) - fh) / 2;
    // The text starts 5 pixels after the picture's right edge and is raised by one pixel.
    const WYNRect textRect(L + kPictureLeft + pw + kTextGap, T + ((textBottom - T) - fh) / 2 - 1, R + 2, textBottom);
    dc->TextOut(font, &textRect, m_sText, 1, text, 0.0f);
}
