// A list line that shows a picture (a language's flag) before its text. It never shows a
// check box, and its height follows its picture.
#pragma once

#include "WYNListBoxLine.h"
#include "WYNPicture.h"

class WYNListBoxLineFlag : public WYNListBoxLine {
public:
    WYNListBoxLineFlag(WYNListBoxCtrl* list, unsigned pictureId, const WCHAR* text);

    void DrawItem(WYNTrueColorDC* dc, const CLR& text, const CLR& background, const WYNRect* rect) override;
    int GetItemWidth() const override;

    const WYNPicture& Flag() const { return m_flag; }

private:
    WYNPicture m_flag;
};
