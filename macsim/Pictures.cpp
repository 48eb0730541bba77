/*
 * A picture is an offscreen 32-bit world the size of its frame. OpenCPicture makes that world
 * current and remembers the previous port and device, ClosePicture restores them, DrawPicture
 * copies the world's pixels into the current port, and KillPicture frees it. The thread-local
 * gOpen allows one open picture per thread.
 */
#include "Pictures.h"

struct OpaquePicHandle {
    Rect frame{};
    GWorldPtr world = nullptr;
    CGrafPtr previousPort = nullptr;
    GDHandle previousDevice = nullptr;
};

namespace {

// Pictures are recorded on the thread that draws them.
thread_local PicHandle gOpen = nullptr;

}  // namespace

PicHandle OpenCPicture(const OpenCPicParams* params)
{
    // Refuses a second picture while one is open on this thread.
    if (!params || gOpen || EmptyRect(&params->srcRect))
        return nullptr;
    auto picture = new OpaquePicHandle;
    picture->frame = params->srcRect;
    if (NewGWorld(&picture->world, 32, &picture->frame, nullptr, nullptr, 0) != noErr) {
        delete picture;
        return nullptr;
    }
    GetGWorld(&picture->previousPort, &picture->previousDevice);
    SetGWorld(picture->world, nullptr);
    gOpen = picture;
    return picture;
}

void ClosePicture()
{
    if (!gOpen)
        return;
    // The saved port may have been disposed while the picture was open, so it is checked before
    // being restored.
    SetGWorld(IsValidPort(gOpen->previousPort) ? gOpen->previousPort : nullptr, gOpen->previousDevice);
    gOpen = nullptr;
}

void KillPicture(PicHandle picture)
{
    if (!picture)
        return;
    // Restores the previous port before the world that is current is disposed.
    if (picture == gOpen)
        ClosePicture();
    DisposeGWorld(picture->world);
    delete picture;
}

void DrawPicture(PicHandle picture, const Rect* dstRect)
{
    // An open picture is the current port itself, so it is not drawn into itself.
    if (!picture || !dstRect || picture == gOpen)
        return;
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    CopyBits(GetPortBitMapForCopyBits(picture->world), GetPortBitMapForCopyBits(port), &picture->frame, dstRect,
             srcCopy, nullptr);
}

Rect* QDGetPictureBounds(PicHandle picture, Rect* outRect)
{
    // A null picture gives an empty rectangle.
    if (outRect)
        *outRect = picture ? picture->frame : Rect{0, 0, 0, 0};
    return outRect;
}
