// The tool-bar variant of the icon button: its icon is always drawn as a member of a
// group, and the button with id 13 shows cursor 8 while the pointer is over it.
#pragma once

#include "WYNIconButtonCtrl.h"

class WYNBarButtonCtrl : public WYNIconButtonCtrl {
public:
    static constexpr int kCursorButton = 13;
    static constexpr int kCursor = 8;

    using WYNIconButtonCtrl::WYNIconButtonCtrl;

    void OnMouseEnter(WYNPoint p) override;
    void OnMouseLeave(WYNPoint p) override;
    void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) override;
    void PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon) override;
};
