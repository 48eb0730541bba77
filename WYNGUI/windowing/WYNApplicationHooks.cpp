/*
 * Connects the lower layers to the application object. Register installs four things: a string
 * loader that reads strings through pWYNApplication, a cursor source that samples a 16 by 16
 * picture, and the one static hooks object as both thread host and stream-progress sink.
 * Unregister clears the same four. Thread start and end keep the application's thread list under
 * its thread lock. Progress calls act only on the main thread and keep a stack of the status bars
 * each Begin used, so Update and End touch a bar only while it is still the frame's current one.
 */
#include "WYNApplicationHooks.h"

#include "CSingleLock.h"
#include "WYNApplication.h"
#include "WYNCursor.h"
#include "WYNPicture.h"
#include "WYNStatusBar.h"
#include "WYNThread.h"

#include <algorithm>

namespace {

WYNApplicationHooks hooks;

WYNString LoadResourceString(UINT id) { return pWYNApplication ? pWYNApplication->GetString(id) : WYNString(); }

bool CursorPicture(int pictureId, uint32_t pixels[256])
{
    // The picture is read by resource id; one smaller than 16 by 16 or without pixel bits gives no
    // cursor.
    WYNPicture picture(static_cast<unsigned>(pictureId), 0);
    if (picture.width < 16 || picture.height < 16 || !picture.bits)
        return false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            CLR c = picture.GetPixel(x, y);
            // Each pixel packs as 0x00RRGGBB; for example r 255, g 128, b 0 gives 0xFF8000.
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
    // The progress stack starts empty, so no Begin from before this registration can pair with a
    // later End.
    hooks.m_aShown.clear();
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

namespace {

// The application's own thread test, kept from its public face.
struct MainThreadTest : WYNApplication {
    // Taking the member pointer through the derived type reaches the protected IsMainThread from
    // outside; the call still runs the application's own test.
    static bool Of(const WYNApplication& app) { return (app.*(&MainThreadTest::IsMainThread))(); }
};

bool OnMainThread() { return pWYNApplication && MainThreadTest::Of(*pWYNApplication); }

}  // namespace

void WYNApplicationHooks::Begin(int64_t maximum, int labelResource)
{
    if (!OnMainThread())
        return;
    WYNStatusBar* status = pWYNApplication->GetStatusBar();
    if (status)
        status->IniQIXProgressBar(float(maximum), UINT(labelResource));
    // Pushed even when null, so every Begin leaves exactly one entry for its End to pop.
    m_aShown.push_back(status);
}

void WYNApplicationHooks::Update(int64_t position)
{
    if (!OnMainThread() || m_aShown.empty())
        return;
    WYNStatusBar* status = pWYNApplication->GetStatusBar();
    if (status && status == m_aShown.back())
        status->UpdateProgressBar(float(position));
}

void WYNApplicationHooks::End()
{
    if (!OnMainThread() || m_aShown.empty())
        return;
    WYNStatusBar* shown = m_aShown.back();
    m_aShown.pop_back();
    WYNStatusBar* status = pWYNApplication->GetStatusBar();
    if (status && status == shown)
        status->EndProgressBar();
}
