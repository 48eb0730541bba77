// How a tree list lays out and decorates its lines: the indentation of each level, the
// width of the expander cell, whether a point hits the expander, and the images of the
// expanders and connector lines. The plain look indents by 16, draws nothing and has no
// expander hit area; a program derives its own look to draw them.
#pragma once

#include "WYNPoint.h"
#include "WYNRect.h"
#include "WYNTrueColorDC.h"

class WYNTreeListLook {
public:
    enum TreeElement {
        eVerticalLine = 0,  // an ancestor has later siblings
        eLeaf = 1,
        eCollapsed = 2,
        eExpanded = 3,
        eLastLeaf = 4,
        eLastCollapsed = 5,
        eLastExpanded = 6,
    };

    virtual ~WYNTreeListLook() = default;

    void DrawElement(WYNTrueColorDC* dc, TreeElement element, WYNRect cell, int depth, int copyType) const
    {
        DoDrawElement(dc, element, cell, depth, copyType);
    }
    bool PointInExpander(WYNPoint p, WYNRect cell, int depth) const { return DoPointInExpander(p, cell, depth); }
    int ExpanderWidth(int depth) const { return DoExpanderWidth(depth); }
    int Indent(int level) const { return DoIndent(level); }

protected:
    virtual void DoDrawElement(WYNTrueColorDC*, TreeElement, WYNRect, int, int) const {}
    virtual bool DoPointInExpander(WYNPoint, WYNRect, int) const { return false; }
    virtual int DoExpanderWidth(int) const { return 16; }
    virtual int DoIndent(int) const { return 16; }
};
