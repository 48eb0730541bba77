/*
 * Sets the system cursor by id under one lock. It keeps the id in force, the last id other than
 * 14, and the last cursor built from a picture. Picture cursors come from a source installed
 * separately through an atomic pointer, and each is converted to a QuickDraw Cursor by
 * BuildCursor.
 */
#include "WYNCursor.h"

#include "QuickDraw.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<WYNCursorPictureSource> gPictureSource{nullptr};

struct CursorState {
    std::mutex lock;
    // -1 matches no id, so the first call with any id, 0 included, acts.
    int current = -1;
    int old = 0;
    Cursor built{};  // the last cursor made from a picture
    bool visible = true;
    bool waiting = false;  // the animated wait cursor is showing
};

CursorState& State()
{
    static CursorState state;
    return state;
}

// The picture resource of a cursor id.
int PictureOf(int id)
{
    switch (id) {
    case 4: return 138;
    case 5: return 144;
    case 8: return 143;
    case 9: return 141;
    case 10: return 145;
    case 11: return 142;
    case 12: return 140;
    case 13: return 139;
    default: return id;
    }
}

bool BuildCursor(int pictureId, Cursor& cursor)
{
    WYNCursorPictureSource source = gPictureSource.load();
    uint32_t pixels[256];
    if (!source || !source(pictureId, pixels))
        return false;
    cursor = Cursor{};
    cursor.hotSpot = Point{0, 0};
    for (int row = 0; row < 16; ++row) {
        // Every data bit starts set and every mask bit clear. A pixel clears its data bit to
        // become transparent, or sets its mask bit to become black; one that does neither stays
        // inverting.
        cursor.data[row] = 0xFFFF;
        for (int col = 0; col < 16; ++col) {
            uint32_t p = pixels[row * 16 + col];
            UInt16 bit = UInt16(0x8000u >> col);
            if ((p & 0xFF) == 0x80)
                cursor.data[row] = UInt16(cursor.data[row] & ~bit);
            else if (((p >> 8) & 0xFF) == 0)
                cursor.mask[row] = UInt16(cursor.mask[row] | bit);
            if (((p >> 16) & 0xFF) == 0x80)
                cursor.hotSpot = Point{SInt16(row), SInt16(col)};
        }
    }
    return true;
}

}  // namespace

void WYNSetCursorPictureSource(WYNCursorPictureSource source) { gPictureSource = source; }

int WYNSetCursor(int id)
{
    CursorState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // The wait animation stops on any other id, before the same-id check, so it ends even when id
    // equals current.
    if (s.waiting && id != 3) {
        QDDisplayWaitCursor(false);
        s.waiting = false;
    }
    if (id == s.current)
        return s.old;
    s.current = id;
    switch (id) {
    case 0: break;
    case 1: SetThemeCursor(kThemeArrowCursor); break;
    case 2: SetThemeCursor(kThemeIBeamCursor); break;
    case 3:
        if (!s.waiting) {
            QDDisplayWaitCursor(true);
            s.waiting = true;
        }
        break;
    case 14: {
        Cursor invisible{};
        SetCursor(&invisible);
        break;
    }
    default:
        // When id equals old, the picture was built most recently, so s.built is reused. For
        // example, 9 then 14 then 9 reshows the saved cursor without asking the picture source
        // again.
        if (id == s.old || BuildCursor(PictureOf(id), s.built))
            SetCursor(&s.built);
        break;
    }
    int previous = s.old;
    // The invisible cursor is not kept as old, so the next picture id can reuse s.built.
    if (id != 14)
        s.old = id;
    return previous;
}

void WYNShowCursor(bool show)
{
    CursorState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (show == s.visible)
        return;
    s.visible = show;
    if (show)
        ShowCursor();
    else
        HideCursor();
}

void WYNResetCursorState()
{
    CursorState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.current = -1;
    s.old = 0;
    s.built = Cursor{};
    s.visible = true;
    s.waiting = false;
}
