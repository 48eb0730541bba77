/*
 * Shows a picture in an image well control and owns that picture. MakeControl creates the well
 * holding a white picture. SetBitmap turns a WYNTrueColorDC's pixels into a new picture, and Show
 * puts each new picture in the well and kills the one before it. The destructor kills the last
 * one. While m_control is null, Show only stores the picture and SetBitmap does nothing.
 */
#include "WYNFileDialPreview.h"

#include "Pictures.h"
#include "WYNTrueColorDC.h"

namespace {

PicHandle WhitePicture(const Rect& frame)
{
    OpenCPicParams params{frame, 0x00480000, 0x00480000, -2, 0, 0};
    PicHandle picture = OpenCPicture(&params);
    if (!picture)
        return nullptr;
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&white);
    PaintRect(&frame);
    ClosePicture();
    return picture;
}

}  // namespace

WYNFileDialPreview::~WYNFileDialPreview()
{
    if (m_picture)
        KillPicture(m_picture);
}

void WYNFileDialPreview::Show(PicHandle picture)
{
    ControlButtonContentInfo info{};
    // A null picture clears the well's content.
    info.contentType = picture ? kControlContentPictHandle : kControlNoContent;
    info.u.picture = picture;
    if (m_control)
        SetImageWellContentInfo(m_control, &info);
    // The well is given the new content before the old picture is killed, so it never refers to a
    // disposed picture.
    if (m_picture)
        KillPicture(m_picture);
    m_picture = picture;
    PostRedraw();
}

ControlRef WYNFileDialPreview::MakeControl(NavCBRec* rec)
{
    Rect bounds = PlatformRect();
    // The frame is the well's size plus 4 each way. For example, bounds 100 wide and 80 tall give
    // {0, 0, 84, 104} as top, left, bottom, right.
    Rect frame{0, 0, SInt16(bounds.bottom - bounds.top + 4), SInt16(bounds.right - bounds.left + 4)};
    if (m_picture)
        KillPicture(m_picture);
    m_picture = WhitePicture(frame);
    ControlButtonContentInfo info{};
    info.contentType = m_picture ? kControlContentPictHandle : kControlNoContent;
    info.u.picture = m_picture;
    ControlRef control = nullptr;
    OSStatus made = CreateImageWellControl(rec->window, &bounds, &info, &control);
    return Adopt(rec, made, control);
}

void WYNFileDialPreview::SetBitmap(WYNTrueColorDC* dc, bool, bool)
{
    if (!m_control)
        return;
    Rect bounds;
    GetControlBounds(m_control, &bounds);
    const int wellWidth = bounds.right - bounds.left, wellHeight = bounds.bottom - bounds.top;
    if (!dc) {
        Show(WhitePicture(Rect{0, 0, SInt16(wellHeight + 4), SInt16(wellWidth + 4)}));
        return;
    }
    const int dw = wellWidth - dc->Bounds().Width(), dh = wellHeight - dc->Bounds().Height();
    // Centres only when the dc fits both ways and differs in at least one. A 120x90 well with a
    // 100x80 dc gives dw 20 and dh 10, so the well moves 10 right and 5 down and shrinks to
    // 100x80. A dc that is larger either way leaves the well's size as it is.
    if ((dw || dh) && dw >= 0 && dh >= 0) {
        MoveControl(m_control, SInt16(bounds.left + dw / 2), SInt16(bounds.top + dh / 2));
        SizeControl(m_control, SInt16(dc->Bounds().Width()), SInt16(dc->Bounds().Height()));
    }
    Rect image{0, 0, SInt16(dc->Bounds().Height()), SInt16(dc->Bounds().Width())};
    GWorldPtr world = nullptr;
    // If the GWorld cannot be made, the previous picture stays shown.
    if (NewGWorld(&world, 32, &image, nullptr, nullptr, 0) != noErr)
        return;
    dc->SetToDevice(world, nullptr, 0, 0);
    OpenCPicParams params{image, 0x00480000, 0x00480000, -2, 0, 0};
    PicHandle picture = OpenCPicture(&params);
    if (picture) {
        GrafPtr port = nullptr;
        GetPort(&port);
        // The copy runs while the picture is open, so it is recorded into the picture, and the
        // GWorld can be disposed afterwards.
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &image, &image, srcCopy, nullptr);
        ClosePicture();
        Show(picture);
    }
    DisposeGWorld(world);
}

void WYNFileDialPreview::GetRectResized(WYNRect& out)
{
    GetRect(out);
    m_rect = out;
}
