/*
 * The left end is copied into the rectangle and the right end into a strip of its own width at the
 * right. The middle is extruded across the space between them; when the ends meet or overlap, no
 * middle is drawn.
 */
#include "ThreePieces.h"

#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

void DrawThreePieces(WYNTrueColorDC* dc, const WYNRect& rect, unsigned left, unsigned middle, unsigned right,
                     unsigned part, int copyType)
{
    const WYNPicture l(left, part), m(middle, part), r(right, part);
    WYNRect at = rect;
    dc->CopyPicture(&l, &at, copyType);
    WYNRect rightRect(rect.right - r.width, rect.top, rect.right, rect.bottom);
    dc->CopyPicture(&r, &rightRect, copyType);
    WYNRect middleRect(rect.left + l.width, rect.top, rect.right - r.width, rect.bottom);
    if (!middleRect.IsEmpty())
        dc->ExtrudePictureHorizontally(&m, &middleRect, copyType);
}
