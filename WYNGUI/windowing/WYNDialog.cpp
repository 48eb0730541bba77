#include "WYNDialog.h"

#include "../controls/WYNControl.h"
#include "CarbonEvents.h"
#include "DialogResourceFile.h"
#include "EventLoop.h"
#include "InputEvents.h"
#include "ResourceFileMapping.h"
#include "WYNApplication.h"
#include "WYNFrameWnd.h"
#include "WYNMenu.h"
#include "WYNStdio.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"
#include "Windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int WYNDialog::modalCount = 0;

namespace {

WYNDialog::ControlFactory gFactory = nullptr;

WYNTrueColorDC::DialogBuffer BufferOf(WYNDialog* dialog)
{
    WYNTrueColorDC::DialogBuffer b;
    WYNRect r;
    dialog->GetWindowRect(&r);
    b.pixels = dialog->GetBackBuffer();
    b.width = r.Width();
    b.height = r.Height();
    return b;
}

// The application keeps the bound dialog file's path to itself.
struct DialogFilePath : WYNApplication {
    static const char* Of(const WYNApplication& app) { return app.*(&DialogFilePath::m_szDialogFile); }
};

bool ReadWholeFile(FILE* f, std::vector<uint8_t>& bytes)
{
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    return !std::ferror(f);
}

}  // namespace

void WYNDialog::SetControlFactory(ControlFactory factory) { gFactory = factory; }
WYNDialog::ControlFactory WYNDialog::GetControlFactory() { return gFactory; }

WYNDialog::WYNDialog(WYNWnd* parent, int resourceId, int windowId, const WCHAR* ownFile)
    : WYNWnd(parent, windowId), m_nDialogResourceID(resourceId)
{
    WYNTrueColorDC::SetDialogBufferHook(&BufferOf);
    if (ownFile && ownFile[0]) {
        const int n = std::min(WYNString::SafeStrlen(ownFile), 259);
        std::copy_n(ownFile, n, m_szOwnFile);
        m_szOwnFile[n] = 0;
    }
}

WYNDialog::~WYNDialog()
{
    if (pWYNApplication) {
        std::vector<int> ids;
        for (auto* t : pWYNApplication->m_aTimers)
            if (t->window == this)
                ids.push_back(t->id - kWindowTimerBase);
        for (int id : ids)
            KillTimer(id);
    }
    DestroyWindow();  // while the dialog's own handlers still run
    while (!m_aControls.empty()) {
        WYNControl* c = m_aControls.back();
        m_aControls.pop_back();
        delete c;
    }
    m_aBackground.clear();
    delete[] m_pBackBuffer;
    if (pWYNApplication && pWYNApplication->m_pModalDialog == this)
        pWYNApplication->m_pModalDialog = nullptr;
}


void WYNDialog::AllocateBackBuffer()
{
    const WYNSize size = m_rectWindow.Size();
    if (m_pBackBuffer && size == m_sizeBackBuffer)
        return;
    delete[] m_pBackBuffer;
    m_pBackBuffer = nullptr;
    m_sizeBackBuffer = WYNSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    m_pBackBuffer = new BYTE[size_t(size.cx) * size_t(size.cy) * 4]();
    m_sizeBackBuffer = size;
}

bool WYNDialog::LoadDialogResources()
{
    if (m_szOwnFile[0]) {
        const int resourceId = m_nDialogResourceID;
        if (LoadOwnDialogFile())
            return true;
        // A file of its own that is missing or damaged (a bar saved by an earlier run) must
        // not leave an empty window: the dialog's record in the resource file stands in.
        m_nDialogResourceID = resourceId;
        if (resourceId < 0)
            return false;
    }
    ResourceFileMapping mapped;
    if (m_nDialogResourceID < 0 || !pWYNApplication || !mapped.Open(DialogFilePath::Of(*pWYNApplication)))
        return false;
    DialogRecord record;
    std::string error;
    if (ReadDialogResource(mapped.Data(), mapped.Size(), uint32_t(m_nDialogResourceID), record, error) !=
        ResourceFind::Found)
        return false;
    return LoadFromRecord(record);
}

bool WYNDialog::LoadOwnDialogFile()
{
    std::vector<uint8_t> own;
    FILE* f = WYNfopen(m_szOwnFile, "rb");
    if (!f)
        return false;
    const bool read = ReadWholeFile(f, own);
    std::fclose(f);
    if (!read)
        return false;
    m_nDialogResourceID = 0;
    DialogRecord record;
    std::string error;
    if (ReadDialogResource(own.data(), own.size(), 0, record, error) != ResourceFind::Found)
        return false;
    return LoadFromRecord(record);
}

bool WYNDialog::LoadFromRecord(const DialogRecord& record)
{
    // A window lives in 16-bit screen coordinates: a record outside them is damaged, and
    // its size would otherwise become a back buffer of any size at all.
    auto inRange = [](int32_t v, int32_t low) { return v >= low && v <= kMaxCoordinate; };
    if (!inRange(record.x, -kMaxCoordinate) || !inRange(record.y, -kMaxCoordinate) || !inRange(record.width, 0) ||
        !inRange(record.height, 0) || !inRange(record.minWidth, -1) || !inRange(record.minHeight, -1))
        return false;
    int x = record.x, y = record.y;
    const int width = record.width, height = record.height;
    unsigned flags = record.flags;
    if (m_szOwnFile[0])
        flags = m_nStyleWord < 0 ? ((flags | 0x401) & ~unsigned(kFixedPosition)) : ((flags & ~0x401u) | kFixedPosition);
    SetFlags(int(flags));
    if (!record.caption.empty())
        SetWindowText(record.caption.substr(0, 10000).c_str());

    int minW = record.minWidth, minH = record.minHeight;
    if (minW == -1)
        minW = (m_nFlags & kFrame) ? 12 : 0;
    if (minH == -1)
        minH = ((m_nFlags & kFrame) ? kFrameWidth : 0) + ((m_nFlags & kCaption) ? kCaptionInset : 0);
    m_sizeMin = WYNSize(minW, minH);

    const CGRect display = CGDisplayBounds(CGMainDisplayID());
    const int W = int(display.size.width), H = int(display.size.height);
    if ((m_nFlags & kRelative) && !m_pParent)
        m_nFlags = (m_nFlags & ~unsigned(kRelative)) | kCentred;
    if ((m_nFlags & kRelative) && m_pParent) {
        const int rx = x, ry = y;
        // A dialog's client area starts inside its frame and caption; a plain window's at
        // its origin. Both answer through their own client rectangle.
        WYNRect client;
        m_pParent->GetClientRect(&client);
        WYNPoint s(x + client.left, y + client.top);
        m_pParent->ClientToScreen(&s);
        x = s.x;
        y = s.y;
        if (x + width > W)
            x = x - width - 2 * rx;
        if (y + height > H)
            y = y - height - 2 * ry;
        if (x < 0)
            x = (W - width) / 2;
        if (y < 0)
            y = (H - height) / 2;
    }
    if (m_nFlags & kCentred) {
        x = (W - width) >> 1;
        y = (H - height) >> 1;
    }
    // The record's size as it stands: no rounding or minimum here.
    WYNWnd::SetWindowPos(nullptr, x, y, width, height, kNoZOrder | kNoActivate, false);
    m_rectRepaint = WYNRect(0, 0, width, height);
    AllocateBackBuffer();
    for (const ControlRecord& c : record.controls)
        if (gFactory)
            gFactory(this, c);
    return true;
}

void WYNDialog::InitialSetup()
{
    if (m_nDialogResourceID == -1 && !m_szOwnFile[0]) {
        m_sizeMin = WYNSize(12, 20);
        SetWindowPos(nullptr, 20, 20, 100, 100, kNoZOrder, false);
        AllocateBackBuffer();
    } else {
        LoadDialogResources();
    }
    m_bActive = 1;
    SetupWindow();
    for (size_t i = 0; i < m_aControls.size(); ++i)
        m_aControls[i]->SetupControl();
    RestoreListStates();
    RestoreTabStates();
    m_bInitialised = 1;
    PaintDialog();
    UpdateWindow();
    InitDone();
    // Controls under a mouse that has not moved learn that it is there.
    Point mouse;
    GetGlobalMouse(&mouse);
    OnWYNMouseMove(0, PointToClient(WYNPoint(mouse.h, mouse.v)));
}

int WYNDialog::ShowWindow(int command)
{
    const int wasVisible = m_bVisible;
    if (command == 0) {
        RemoveFocusControl();
        if (pWYNApplication && pWYNApplication->m_pFocusWnd == this)
            pWYNApplication->m_pFocusWnd = nullptr;
        return WYNWnd::ShowWindow(0) | wasVisible;
    }
    return WYNWnd::ShowWindow(command) | wasVisible;
}

int WYNDialog::OnWYNInitDialog()
{
    InitialSetup();
    return 1;
}

void WYNDialog::KeepDialogId()
{
    // Dialogs sharing one caption (the wizard's pages) are told apart by their resource id,
    // which a script driving the program waits for.
    const SInt32 id = m_nDialogResourceID;
    SetWindowProperty(m_hWnd, MacFourCC("WYN "), MacFourCC("dlid"), sizeof id, &id);
}

int WYNDialog::Create(int style, int)
{
    m_bModal = 0;
    // The window and its links to parent and modal owner come first; a failure leaves none.
    if (!DoCreate(m_pParent, nullptr, style & ~kStyleVisible, WYNRect(20, 20, 120, 120)))
        return 0;
    KeepDialogId();
    OnWYNInitDialog();
    SetFocus();
    if (!(m_nDialogResourceID == -1 && !m_szOwnFile[0]) && !(m_nFlags & kNotShown))
        ShowWindow(5);
    m_bActive = 0;
    Activate(true);
    return 1;
}

int WYNDialog::DoModal(int style, int)
{
    m_bModal = 1;
    ++modalCount;
    m_rectWindow = WYNRect(20, 20, 120, 120);
    m_bEnded = 0;
    m_nResult = eCmdCancel;
    WYNApplication* app = pWYNApplication;
    WYNDialog* savedModal = app ? app->m_pModalDialog : nullptr;
    WYNWnd* savedModalWnd = app ? app->m_pModalWnd : nullptr;
    const int savedState = app ? app->m_nModalState : 0;
    if (app) {
        app->m_pModalDialog = this;
        app->m_pModalWnd = this;
    }
    Rect bounds{20, 20, 120, 120};
    int result = eCmdCancel;
    if (CreateNewWindow(kModalWindowClass, 0, &bounds, &m_hWnd) == noErr) {
        KeepDialogId();
        if (style < 0)
            SetWindowGroup(m_hWnd, GetWindowGroupOfClass(kMovableModalWindowClass));
        // Raised with its owner while it runs; it leaves the list when its window goes.
        if (m_pParent)
            m_pParent->GetTopLevel()->AddOwnedWindow(this);
        InstallEventsHandlers();
        try {
            m_bModalLoopRunning = 1;
            if (app)
                app->m_pCaptureWnd = nullptr;
            OnWYNInitDialog();
            ShowWindow(5);
            m_bActive = 0;
            Activate(true);
            if (app) {
                app->m_nModalState = 1;
                // The menu bar is off while the outermost modal dialog runs.
                if (!savedState)
                    DisableAllMenus();
            }
            SetFocus();
            while (m_bModalLoopRunning && !(app && app->m_bQuitting)) {
                EventRef event = nullptr;
                if (ReceiveNextEvent(0, nullptr, 0.1, true, &event) == noErr && event) {
                    SendEventToEventTarget(event, GetEventDispatcherTarget());
                    ReleaseEvent(event);
                }
                ModalDialogIdleProcessing();
            }
        } catch (...) {
            TerminateWindow();
        }
        // Each dialog answers its own end; a loop left without EndDialog (a quit) is a cancel.
        result = m_bEnded ? m_nResult : eCmdCancel;
    } else {
        m_hWnd = nullptr;
    }
    if (app) {
        for (auto it = app->m_aTimers.begin(); it != app->m_aTimers.end();) {
            if ((*it)->window == this) {
                RemoveEventLoopTimer((*it)->timer);
                delete *it;
                it = app->m_aTimers.erase(it);
            } else {
                ++it;
            }
        }
        app->m_pModalDialog = savedModal;
        app->m_pModalWnd = savedModalWnd;
    }
    if (m_hWnd) {
        m_hHandler = nullptr;  // goes with the window's event target
        DisposeWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    // A parent deleted meanwhile has already let go of it (and of this dialog's parent link).
    if (m_pParent)
        m_pParent->GetTopLevel()->RemoveOwnedWindow(this);
    if (app) {
        if (app->m_pActiveWnd == this)
            app->m_pActiveWnd = nullptr;
        app->m_nModalState = savedState;
        app->m_nModalResult = result;
        if (!savedState)
            EnableAllMenus();
    }
    --modalCount;
    return result;
}

void WYNDialog::ModalDialogIdleProcessing()
{
    static int nCount = 0;
    const DWORD deadline = GetTickCount() + 5;
    if (pWYNApplication) {
        if (pWYNApplication->ProcessWindowMessage(nullptr)) {
            nCount = 0;
            return;
        }
        pWYNApplication->OnIdleHighLevel(nCount);
        ++nCount;
    }
    while (OnModalDialogIdle() && GetTickCount() < deadline) {
    }
}

void WYNDialog::EndDialog(int result)
{
    SavePlacement();
    m_bClosing = 1;
    m_nResult = result;
    m_bEnded = 1;
    if (m_bModal) {
        if (pWYNApplication)
            pWYNApplication->m_nModalResult = result;
        m_bModalLoopRunning = 0;
    } else {
        m_bVisible = 0;
        if (m_hWnd)
            HideWindow(m_hWnd);
    }
    // Capture and focus go back to the owner as a plain hand-over: no press or release is
    // sent, so nothing under the owner's origin is clicked.
    WYNWnd* parentOfTop = GetTopLevel()->GetParent();
    HandCaptureAndFocusBack(parentOfTop);
    WYNApplication* app = pWYNApplication;
    if (parentOfTop && parentOfTop->GetTopLevel()->GetHWND() && parentOfTop->GetTopLevel() != this)
        parentOfTop->GetTopLevel()->Activate(true);
    else if (app && app->m_pFrameWnd && app->m_pFrameWnd->GetHWND())
        HiliteWindow(app->m_pFrameWnd->GetHWND(), true);
    if (!m_bModal)
        OnWYNDestroyWindow();
}

int WYNDialog::OnWYNDestroyWindow()
{
    SaveListStates();
    SaveTabStates();
    for (size_t i = m_aControls.size(); i-- > 0;)
        m_aControls[i]->DestroyControl();
    return WYNWnd::OnWYNDestroyWindow();
}

void WYNDialog::TerminateWindow()
{
    if (m_bModal)
        EndDialog(eCmdCancel);
    else
        OnWYNDestroyWindow();
}

int WYNDialog::OnWYNMessageException()
{
    TerminateWindow();
    return 1;
}

void WYNDialog::OnHelp()
{
    if (pWYNApplication)
        pWYNApplication->ShowHelp(m_nID);
}

int WYNDialog::Notify(int message, int id, void* param)
{
    if (message == eMsgCommand) {
        switch (id) {
        case eCmdOK: OnOK(); return 1;
        case eCmdCancel: OnCancel(); return 1;
        case eCmdClose: OnClose(); return 1;
        case eCmdHelp: OnHelp(); return 1;
        case eCmdNew: OnNew(); return 1;
        case eCmdLoad: OnLoad(); return 1;
        case eCmdSave: OnSave(); return 1;
        default: break;
        }
    }
    return ProcessWYNMessage(message, id, param, true);
}

// Queued notifications reach the window's message map directly; the standard commands
// that no map took end up here and get their dialog meaning.
int WYNDialog::OnWYNCommand(int message, int id, void* param)
{
    if (message == eMsgCommand && ((id >= eCmdOK && id <= eCmdCancel) || (id >= eCmdClose && id <= eCmdSave)))
        return Notify(message, id, param);
    return WYNWnd::OnWYNCommand(message, id, param);
}
