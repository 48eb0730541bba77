#include "WYNApplicationHooks.h"

#include "CSingleLock.h"
#include "WYNApplication.h"
#include "WYNCursor.h"
#include "WYNPicture.h"
#include "WYNThread.h"

#include <algorithm>

namespace {

WYNApplicationHooks hooks;

WYNString LoadResourceString(UINT id) { return pWYNApplication ? pWYNApplication->GetString(id) : WYNString(); }

bool CursorPicture(int pictureId, uint32_t pixels[256])
{
    WYNPicture picture(static_cast<unsigned>(pictureId), 0);
    if (picture.width < 16 || picture.height < 16 || !picture.bits)
        return false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            CLR c = picture.GetPixel(x, y);
            pixels[y * 16 + x] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
    return true;
}

}  // namespace

void WYNApplicationHooks::Register()
{
    WYNString::SetResourceLoader(LoadResourceString);
    WYNSetCursorPictureSource(CursorPicture);
    WYNThread::SetHost(&hooks);
    WYNStreamProgress::Register(&hooks);
}

void WYNApplicationHooks::Unregister()
{
    WYNString::SetResourceLoader(nullptr);
    WYNSetCursorPictureSource(nullptr);
    WYNThread::SetHost(nullptr);
    WYNStreamProgress::Register(nullptr);
}

void WYNApplicationHooks::ThreadStarted(WYNThread* thread)
{
    if (!pWYNApplication)
        return;
    CSingleLock lock(&pWYNApplication->m_csThreads);
    lock.Lock();
    pWYNApplication->m_aThreads.push_back(thread);
}

void WYNApplicationHooks::ThreadEnded(WYNThread* thread)
{
    if (!pWYNApplication)
        return;
    CSingleLock lock(&pWYNApplication->m_csThreads);
    lock.Lock();
    auto& threads = pWYNApplication->m_aThreads;
    threads.erase(std::remove(threads.begin(), threads.end(), thread), threads.end());
}

// Dialog back buffers belong to the dialog layer; until it is there no thread can have
// drawn into one.
void WYNApplicationHooks::RedrawDialog(WYNDialog*, const WYNRect&) {}

void WYNApplicationHooks::Begin(int64_t, int) {}

void WYNApplicationHooks::Update(int64_t) {}

void WYNApplicationHooks::End() {}
