// The tool-bar variant of the icon button: its icon is always drawn as a member of a
// group, and the button with id 13 shows cursor 8 while the pointer is over it. A button
// of a dialog's bar also knows the strip's cell it sits in, so that it redraws the strip
// under itself rather than the dialog's gradient.
#pragma once

#include "WYNIconButtonCtrl.h"

class WYNBarButtonCtrl : public WYNIconButtonCtrl {
public:
    static constexpr int kCursorButton = 13;
    static constexpr int kCursor = 8;

    using WYNIconButtonCtrl::WYNIconButtonCtrl;

    // The cell picture under the button (copied, or its first row stretched down a taller
    // cell), the look of the cell while pressed, and the button's place in the bar.
    void SetCell(int cellPicture, int pressedCellPicture, int position);
    int GetCellPicture() const { return m_nCellPicture; }
    int GetPressedCellPicture() const { return m_nPressedCellPicture; }
    int GetBarPosition() const { return m_nBarPosition; }

    void OnMouseEnter(WYNPoint p) override;
    void OnMouseLeave(WYNPoint p) override;
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;
    void PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon) override;

private:
    void PaintCell(WYNTrueColorDC* dc, int picture, int copyType);

    int m_nCellPicture = -1;
    int m_nPressedCellPicture = -1;
    int m_nBarPosition = -1;
};
