// The framework's dialog: a window whose content is a list of windowless controls painted
// into a 32-bit back buffer the dialog owns. It is loaded from a record of the dialog
// resource file (or a dialog file of its own), or built in code (resource id -1), and runs
// modally inside DoModal or modelessly after Create.
//
// Dialog flags:
//   0x1 frame (client inset 6)   0x2 caption (client top +14)   0x4 caption band only
//   0x8..0x100 dialog-bar buttons OK, Cancel, Help, New, Load, Save   0x200 close box
//   0x400 resizable   0x800 hiding a control repaints the controls it overlapped
//   0x1000 fixed position   0x2000 centred   0x4000 relative to the parent
//   0x8000 not shown by Create   0x10000 dialog-bar size grip
#pragma once

#include "WYNPoint.h"
#include "WYNSize.h"
#include "WYNWnd.h"

#include <functional>
#include <map>
#include <vector>

struct ControlRecord;
class WYNControl;
class WYNDC;
class WYNDragDropHelper;
class WYNTrueColorDC;

// The pair records of the position and size state files (a name relative to the module
// folder); false when the file or the identifier's record is missing.
bool ReadFromFile(const WYNString& name, const WYNString& identifier, int& a, int& b);
void WriteToFile(const WYNString& name, const WYNString& identifier, int a, int b);

// A tree list's place in the list state file: its dialog's identifier and its id.
struct WYNListID {
    WYNString identifier;
    int controlID = 0;
    bool operator<(const WYNListID& o) const
    {
        const int c = identifier.Compare(o.identifier);
        return c != 0 ? c < 0 : controlID < o.controlID;
    }
};
// The whole list state file, and its rewrite.
std::map<WYNListID, std::vector<int>> ReadListData();
void WriteListData(const std::map<WYNListID, std::vector<int>>& data);

enum ECommandID {
    eCmdOK = 1,
    eCmdCancel = 2,
    eCmdClose = 8,
    eCmdHelp = 9,
    eCmdNew = 10,
    eCmdLoad = 11,
    eCmdSave = 12,
};

class WYNDialog : public WYNWnd {
public:
    enum : unsigned {
        kFrame = 0x1,
        kCaption = 0x2,
        kCaptionBand = 0x4,
        kBarButtons = 0x1F8,
        kCloseBox = 0x200,
        kResizable = 0x400,
        kRedrawOverlapping = 0x800,
        kFixedPosition = 0x1000,
        kCentred = 0x2000,
        kRelative = 0x4000,
        kNotShown = 0x8000,
        kSizeGrip = 0x10000,
    };
    static constexpr int kFrameWidth = 6;
    static constexpr int kCaptionInset = 14;
    static constexpr int kCaptionHeight = 20;
    static constexpr int kNoControl = -1;
    // Positions and sizes of a dialog record lie within this, either sign for positions.
    static constexpr int32_t kMaxCoordinate = 0x3FFF;

    // Builds the control of a record and adds it to the dialog; null for a kind without a
    // class. The control library installs it (the dialog layer cannot see the classes).
    typedef WYNControl* (*ControlFactory)(WYNDialog* dialog, const ControlRecord& record);
    static void SetControlFactory(ControlFactory factory);
    static ControlFactory GetControlFactory();

    WYNDialog(WYNWnd* parent, int resourceId, int windowId, const WCHAR* ownFile = nullptr);
    ~WYNDialog() override;

    // ---- Creation, modal loop, end ----
    virtual int Create(int style, int unused);
    virtual int DoModal(int style, int unused);
    virtual int OnWYNInitDialog();
    virtual void SetFlags(int flags) { m_nFlags = unsigned(flags); }
    virtual void InitDone() {}
    virtual void EndDialog(int result);
    virtual void OnOK() { EndDialog(eCmdOK); }
    virtual void OnClose() { EndDialog(eCmdClose); }
    virtual void OnCancel() { EndDialog(eCmdCancel); }
    virtual void OnHelp();
    virtual void OnNew() {}
    virtual void OnLoad() {}
    virtual void OnSave() {}
    virtual int OnModalDialogIdle() { return 0; }
    virtual void SetIsInModalState(bool running) { m_bModalLoopRunning = running; }
    bool LoadDialogResources();
    void InitialSetup();
    void ModalDialogIdleProcessing();
    void TerminateWindow();
    static bool IsThereAModalDialog() { return modalCount != 0; }
    int Notify(int message, int id, void* param);
    int OnWYNCommand(int message, int id, void* param) override;
    int OnWYNDestroyWindow() override;
    bool IsModal() const { return m_bModal != 0; }
    bool IsInitialised() const { return m_bInitialised != 0; }
    int GetResourceID() const { return m_nDialogResourceID; }
    unsigned GetDialogFlags() const { return m_nFlags; }
    // The result EndDialog gave this dialog; 2 while it has not ended.
    int GetResult() const { return m_nResult; }

    // ---- Client geometry ----
    void GetClientRect(WYNRect* rect) const override;
    virtual void GetGradationRect(WYNRect* rect) const;
    WYNPoint PointToScreen(WYNPoint p) const { return ClientToScreen(&p), p; }
    WYNPoint PointToClient(WYNPoint p) const { return ScreenToClient(&p), p; }
    // Hiding (command 0) also takes the focus from the dialog's controls and the window.
    int ShowWindow(int command) override;
    WYNDialog* AsDialog() override { return this; }

    // ---- Painting ----
    bool HasBackBuffer() const { return m_pBackBuffer != nullptr; }
    BYTE* GetBackBuffer() const { return m_pBackBuffer; }
    const WYNRect& GetRepaintRect() const { return m_rectRepaint; }
    using WYNWnd::InvalidateRect;
    void InvalidateRect(const WYNRect* rect) override;
    virtual void InvalidateRect(WYNRect* rect, bool) { InvalidateRect(static_cast<const WYNRect*>(rect)); }
    void SetPendingRepaint(const WYNRect& rect) override { InvalidateRect(&rect); }
    void UpdateWindow() override;
    virtual void PaintDialog();
    virtual void RedrawCompleteDialog();
    virtual void PaintControls(WYNTrueColorDC* dc);
    virtual void DoBlit(WYNDC* dc, WYNRect* rect);
    void EraseBackground(WYNTrueColorDC* dc, const WYNRect* rect);
    virtual void DoEraseBackground(WYNTrueColorDC* dc, const WYNRect* rect);
    virtual void SetCaption(const WCHAR* text);
    virtual void DrawCaption(WYNTrueColorDC* dc);
    virtual void DrawFrame(WYNTrueColorDC* dc);
    virtual void DrawFrame(WYNTrueColorDC* dc, WYNRect clip);
    virtual void DrawDialogBar(WYNTrueColorDC* dc);
    void RedrawOverlappingControls(const WYNRect* rect);
    void Activated() override;

    // ---- Control list ----
    virtual void AddControl(WYNControl* control);
    void AddControlToBackground(WYNControl* control);
    void InsertControlAt(WYNControl* control, int index);
    void RemoveControl(WYNControl* control);
    void ReplaceControl(WYNControl* newControl, WYNControl* oldControl);
    void CleanUp();
    bool HasControlWithID(int id) const;
    // Null when no control has the id.
    WYNControl* GetControlFromID(int id) const;
    int GetNextFreeControlID() const;
    int GetControlIndex(const WYNControl* control) const;
    WYNControl* GetNextControl(const WYNControl* control) const;
    WYNControl* GetPreviousControl(const WYNControl* control) const;
    int GetControlCount() const { return int(m_aControls.size()); }
    WYNControl* GetControlAt(int index) const;
    const std::vector<WYNControl*>& Controls() const { return m_aControls; }
    const std::vector<WYNControl*>& BackgroundControls() const { return m_aBackground; }

    // Item access by id; an unknown id changes nothing and reads as empty, 0 or false.
    virtual void SetDlgItemText(int id, const WCHAR* text);
    virtual void GetDlgItemText(int id, WCHAR* buffer, int size) const;
    virtual WYNString GetDlgItemText(int id) const;
    virtual void ShowDlgItem(int id, bool show);
    virtual bool IsDlgItemVisible(int id) const;
    virtual void EnableDlgItem(int id, bool enable);
    virtual bool IsDlgItemEnabled(int id) const;
    virtual void CheckDlgButton(int id, unsigned check);
    virtual int IsDlgButtonChecked(int id) const;
    virtual void SetDlgItemPosition(int id, float position);
    virtual float GetDlgItemPosition(int id) const;
    virtual WYNRect GetDlgItemRect(int id) const;

    // ---- Focus, capture, tooltips ----
    WYNControl* GetFocusControl() const { return GetControlAt(m_nFocusControl); }
    int GetFocusIndex() const { return m_nFocusControl; }
    virtual int SetFocusControlID(int id);
    void RemoveFocusControl() override;
    bool HasFocusControl() const override { return GetFocusControl() != nullptr; }
    WYNDialog* DoGetFocusDialog() const override;
    void OnWYNKillFocus(WYNWnd* newFocus) override;
    virtual void SwitchFocusToNextControl();
    virtual void SwitchFocusToPreviousControl();
    WYNControl* GetNextActiveControl(const WYNControl* control) const;
    WYNControl* GetPreviousActiveControl(const WYNControl* control) const;
    virtual int GetCapture() const { return m_nCaptureControlID; }
    using WYNWnd::SetCapture;
    virtual bool SetCapture(int id);
    bool ReleaseCapture() override;
    virtual int GetTooltipFromPoint(WYNPoint p, int* index, WCHAR* text, int size) const;
    virtual void UnsetForbidenTooltip() { m_nTooltipSuppressed = -1; }
    void DisplayTooltip(const WCHAR* unused) override;
    void CloseTooltip() override;
    int GetTooltipControl() const { return m_nTooltipControl; }

    // ---- Input (client coordinates; 0 when used) ----
    int OnWYNLButtonDown(UINT flags, WYNPoint p) override;
    int OnWYNLButtonUp(UINT flags, WYNPoint p) override;
    int OnWYNLButtonDblClk(UINT flags, WYNPoint p) override;
    int OnWYNRButtonDown(UINT flags, WYNPoint p) override;
    int OnWYNRButtonUp(UINT flags, WYNPoint p) override;
    int OnWYNMouseMove(UINT flags, WYNPoint p) override;
    int OnWYNMouseWheel(UINT flags, short delta, WYNPoint p) override;
    int OnWYNKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnWYNKeyUp(UINT key, UINT repeat, UINT flags) override;
    // Modal dialogs beep and take only F1 (help); others hand keys to the application's
    // accelerators, a child through its parent. Non-zero when a key was used.
    int ProcessAccelerators(UINT key, UINT repeat, UINT flags) override;
    int OnWYNChar(UINT key, UINT repeat, UINT flags) override;
    bool GetInlineInputArea(WYNRect* screenRect, int* fontHeight) override;
    // A press on no control: a confirmed drag moves or resizes the dialog.
    virtual void OnWYNLButtonDownPassThrough(const WYNPoint& p);
    virtual void OnWYNKeyUpPassThrough(UINT, UINT, UINT) {}
    void OnTimer(UINT storedId) override;
    void OnWYNTimer(UINT id) override;

    // ---- Drops on controls ----
    // The control under the drag that takes its flavour becomes the drop target.
    int DragEnter(Point where, UINT flavour) override;
    void DragLeave(Point where, UINT flavour) override;
    int Drop(void* data, Point where, UINT flavour) override;
    WYNDragDropHelper* GetDropTarget() const { return m_pDropTarget; }

    // ---- Size and placement ----
    int SetWindowPos(const WYNWnd* after, int x, int y, int cx, int cy, int flags, bool noPrevious = false) override;
    void Resized(const WYNRect* previous) override;
    void SetWindowRectIgnoreConstraints(const WYNRect& r) { SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), 0x4, true); }
    void OnWYNSize(UINT type, int cx, int cy) override;
    // The resize cursor over the frame's edges; over no control, the arrow. 1 when set.
    int OnWYNSetCursor() override;
    virtual int GetResizeType(WYNPoint screen) const;
    void SetupWindow() override;
    virtual bool ComputeIdealPosition(WYNPoint* p, const WYNSize& size);
    // Starts moving (resize type 0) or resizing the dialog from a screen point, with the
    // window taking the mouse; the moves that follow carry it on until the release.
    void BeginDrag(const WYNPoint& screen);
    bool IsDragging() const { return m_bDragging != 0; }

    // ---- Remembered state ----
    virtual WYNString GetDialogIdentifier() const;
    virtual WYNSize GetSizeToRecord() const { return m_rectWindow.Size(); }
    virtual WYNSize GetSizeToRestore() const;
    // Open instances of a dialog identifier (those that ran SetupWindow and did not end).
    static int OpenInstances(const WYNString& identifier);

protected:
    int OnWYNMessageException() override;
    // A control's rectangle changes with the client area by its anchors.
    void LayOutAnchoredControls(int dWidth, int dHeight);
    void SaveTabStates();
    void RestoreTabStates();
    void SaveListStates();
    void RestoreListStates();
    void SavePlacement();
    void AllocateBackBuffer();
    bool LoadFromRecord(const struct DialogRecord& record);
    bool LoadOwnDialogFile();
    template <class Handler>
    int DispatchMouse(const WYNPoint& p, Handler handler);
    void RemoveBarControls();
    void BuildCloseBox();
    int DragStep(WYNPoint mouse);
    void KeepDialogId();

    int m_bPainting = 0;
    int m_bModal = 0;
    int m_bInitialised = 0;
    std::vector<WYNControl*> m_aControls;
    WYNDragDropHelper* m_pDropTarget = nullptr;
    std::vector<WYNControl*> m_aBackground;
    BYTE* m_pBackBuffer = nullptr;
    WYNSize m_sizeBackBuffer;
    WYNRect m_rectRepaint;
    int m_nCaptureControlID = kNoControl;
    int m_nTooltipControl = kNoControl;
    int m_nTooltipSuppressed = kNoControl;
    int m_nDialogResourceID = -1;
    int m_nFocusControl = kNoControl;
    unsigned m_nFlags = 0;
    int m_nStyleWord = 0;
    WCHAR m_szOwnFile[260] = {};
    int m_bModalLoopRunning = 0;

    // The result of this dialog's EndDialog; a loop that ends without it answers 2.
    int m_nResult = eCmdCancel;
    int m_bEnded = 0;
    // SetupWindow counted this instance open, so only it may count it closed.
    int m_bCountedOpen = 0;

    static int modalCount;
};
