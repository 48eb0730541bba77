// The file dialog's event procedure and object filter: custom controls laid out, tracked
// and drawn; the selection and the filter pop-up followed.
#include "WYNFileDialog.h"

#include "CSingleLock.h"
#include "WYNTrueColorDC.h"

namespace {

// Keeps the caller's buffer in backslash form while the dialog's hooks see it.
class WinForm {
public:
    // Converts on construction and back on destruction, so a hook runs with the buffer in Windows
    // form and it returns to Mac form afterwards. Copies are deleted so that no conversion can run
    // twice.
    explicit WinForm(WCHAR* path) : m_path(path) { ConvertToWinFS(m_path); }
    ~WinForm() { ConvertToMacFS(m_path); }
    WinForm(const WinForm&) = delete;
    WinForm& operator=(const WinForm&) = delete;

private:
    WCHAR* m_path;
};

bool PathOfItem(AEDesc* item, WCHAR* path)
{
    FSRef ref;
    return GetFSRefFromAEDesc(&ref, item) == noErr && FSFullPathNameFromRef(&ref, path) == noErr;
}

}  // namespace

// Applies up to two edge rules, leaving the other edges untouched. eLeft and eTop measure from the
// left and top, and eRight and eBottom from the right and bottom. Without fromArea, the origin is
// 0,0 and the size is the requested custom size. For example, a width of 20 with eRight and -5
// gives right = 15.
void WYNFileDialog::LayOut(WYNFileDialControl* control, WYNRect& rect, const Rect& area, bool fromArea) const
{
    const int width = fromArea ? area.right - area.left : m_nCustomWidth;
    const int height = fromArea ? area.bottom - area.top : m_nCustomHeight;
    const int left = fromArea ? area.left : 0;
    const int top = fromArea ? area.top : 0;
    const std::pair<WYNFileDialControl::BordAdjust, int> rules[] = {
        {control->m_firstRule, control->m_firstOffset}, {control->m_secondRule, control->m_secondOffset}};
    for (const auto& rule : rules) {
        switch (rule.first) {
        case WYNFileDialControl::eLeft: rect.left = left + rule.second; break;
        case WYNFileDialControl::eTop: rect.top = top + rule.second; break;
        case WYNFileDialControl::eRight: rect.right = left + width + rule.second; break;
        case WYNFileDialControl::eBottom: rect.bottom = top + height + rule.second; break;
        default: break;
        }
    }
}

// For example, an area at left 20, top 300 turns a layout of 10,5,190,25 into 30,305,210,325.
// DynamicInit runs right after each control is made.
void WYNFileDialog::AddControlsCB(NavCBRec* rec)
{
    const Rect& area = rec->customRect;
    for (int i = 0; i < m_aControls.GetSize(); ++i) {
        WYNFileDialControl* control = m_aControls[i];
        LayOut(control, control->m_rect, area, false);
        // The layout is the area's own; the window places the area.
        WYNRect inArea = control->m_rect;
        control->m_rect = WYNRect(inArea.left + area.left, inArea.top + area.top, inArea.right + area.left,
                                  inArea.bottom + area.top);
        control->m_control = control->MakeControl(rec);
        control->DynamicInit();
    }
}

void WYNFileDialog::AdjustControls(NavCBRec* rec)
{
    const Rect& area = rec->customRect;
    // Controls follow vertical moves of the area. For example, a top that goes from 300 to 340
    // moves each control down 40 before the rules pin its edges.
    const int movedDown = area.top - m_areaTopLeft.v;
    for (int i = 0; i < m_aControls.GetSize(); ++i) {
        WYNFileDialControl* control = m_aControls[i];
        if (!control->m_control)
            continue;
        Rect bounds;
        GetControlBounds(control->m_control, &bounds);
        WYNRect rect(bounds.left, bounds.top + movedDown, bounds.right, bounds.bottom + movedDown);
        LayOut(control, rect, area, true);
        // Without resizable controls, only the position changes.
        if (ResizableControls() > 1)
            SizeControl(control->m_control, SInt16(rect.Width()), SInt16(rect.Height()));
        MoveControl(control->m_control, SInt16(rect.left), SInt16(rect.top));
        control->m_rect = rect;
    }
    // Records the area's corners as the baseline for the next adjustment.
    m_areaTopLeft = Point{area.top, area.left};
    m_areaBottomRight = Point{area.bottom, area.right};
}

void WYNFileDialog::NewFileSelectedCB(NavCBRec* rec)
{
    auto* list = static_cast<AEDescList*>(rec->eventData.eventDataParms.param);
    if (!list)
        return;
    WCHAR path[MAX_PATH];
    // Rebuilds the list from the items that read as files, skipping the others. Item numbers start
    // at 1.
    if (m_pSelections) {
        m_pSelections->clear();
        SInt32 count = 0;
        AECountItems(list, &count);
        for (SInt32 i = 1; i <= count; ++i) {
            FSRef ref;
            if (AEGetNthPtr(list, i, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr) == noErr &&
                FSFullPathNameFromRef(&ref, path) == noErr)
                m_pSelections->push_back(WYNString(path));
        }
    }
    if (!PathOfItem(list, path))
        return;
    // Copies up to and including the terminator, never past MAX_PATH units.
    for (size_t i = 0; i < MAX_PATH; ++i)
        if (!(m_pFileName[i] = path[i]))
            break;
    WinForm form(m_pFileName);
    NewFileSelected(m_pFileName);
}

void WYNFileDialog::ControlActionCB(NavCBRec*, ControlRef control)
{
    // Clicks on controls that are not in the list are ignored.
    for (int i = 0; i < m_aControls.GetSize(); ++i)
        if (m_aControls[i]->m_control == control) {
            WinForm form(m_pFileName);
            ControlAction(m_aControls[i]);
            return;
        }
}

void WYNFileDialog::RefreshControls()
{
    // Drawing is the only step that needs the device; workers blit between the controls.
    CSingleLock lock(&WYNTrueColorDC::csSetToDevice);
    // The lock is held for the whole drawing loop.
    lock.Lock();
    for (int i = 0; i < m_aControls.GetSize(); ++i)
        if (m_aControls[i]->m_control)
            Draw1Control(m_aControls[i]->m_control);
}

bool WYNFileDialog::ClickControl(NavCBRec* rec)
{
    EventRecord* event = rec->eventData.eventDataParms.event;
    if (!event || event->what != mouseDown)
        return false;
    SetPortWindowPort(rec->window);
    Point local = event->where;
    // The port is set first so that the point becomes window-local.
    GlobalToLocal(&local);
    ControlRef hit = nullptr;
    for (int i = 0; i < m_aControls.GetSize(); ++i) {
        WYNFileDialControl* control = m_aControls[i];
        // When controls overlap, the last one in the list wins. Controls with a negative
        // m_nClickClass are never hit.
        if (control->m_control && control->m_nClickClass >= 0 && TestControl(control->m_control, local) != kControlNoPart)
            hit = control->m_control;
    }
    if (!hit || HandleControlClick(hit, local, event->modifiers, nullptr) == kControlNoPart)
        return false;
    ControlRef focus = nullptr;
    GetKeyboardFocus(rec->window, &focus);
    // The tracked control takes focus before ControlAction sees it.
    if (focus != hit)
        SetKeyboardFocus(rec->window, hit, kControlFocusNextPart);
    ControlActionCB(rec, hit);
    return true;
}

void WYNFileDialog::FilterChosen(NavCBRec* rec)
{
    // Skips the first pop-up message after each dialog is created.
    if (m_bIgnoreFilterSelection) {
        m_bIgnoreFilterSelection = 0;
        return;
    }
    auto* item = static_cast<NavMenuItemSpec*>(rec->eventData.eventDataParms.param);
    if (!item)
        return;
    m_nFilterIndex = int(item->menuType);
    if (m_bOpen)
        return;
    CFStringRef typed = NavDialogGetSaveFileName(rec->context);
    if (!typed)
        return;
    std::u16string name = static_cast<const WCHAR*>(WYNStringFromCF(typed));
    // For example, "report.txt" under "*.csv" becomes "report.csv". A name that is already right
    // is not set again.
    std::u16string renamed = WYNReplaceExtension(name, CurrentPattern());
    if (renamed == name)
        return;
    CFStringRef text = WYNCreateCFString(renamed.c_str());
    NavDialogSetSaveFileName(rec->context, text);
    CFRelease(text);
}

void WYNFileDialog::MyNavEventCallback(NavEventCallbackMessage message, NavCBRec* rec, void* data)
{
    auto* self = static_cast<WYNFileDialog*>(data);
    bool laidOut = false;
    switch (message) {
    case kNavCBStart: {
        // Selection messages are ignored until the start message clears m_bStarting.
        self->m_bStarting = 0;
        WinForm form(self->m_pFileName);
        self->AddControlsCB(rec);
        laidOut = true;
        break;
    }
    case kNavCBCustomize:
        // Sizes the area once per dialog, and only when a custom size was asked for. A 10x10
        // custom rect gives a 20x20 area. The corners recorded here are AdjustControls' first
        // baseline.
        if (self->m_bCustomizePending && (self->m_nCustomWidth || self->m_nCustomHeight)) {
            self->m_bCustomizePending = 0;
            rec->customRect.right = SInt16(rec->customRect.left + self->m_nCustomWidth);
            rec->customRect.bottom = SInt16(rec->customRect.top + self->m_nCustomHeight);
            self->m_areaTopLeft = Point{rec->customRect.top, rec->customRect.left};
            self->m_areaBottomRight = Point{rec->customRect.bottom, rec->customRect.right};
        }
        break;
    case kNavCBAdjustRect:
        self->AdjustControls(rec);
        laidOut = true;
        break;
    case kNavCBEvent:
        self->ClickControl(rec);
        break;
    case kNavCBSelectEntry:
        if (!self->m_bStarting)
            self->NewFileSelectedCB(rec);
        break;
    case kNavCBPopupMenuSelect:
        self->FilterChosen(rec);
        break;
    default:
        break;
    }
    // Redraws after layout or when any control has a redraw pending. Every pending flag is cleared
    // on each call.
    bool redraw = laidOut;
    for (int i = 0; i < self->m_aControls.GetSize(); ++i) {
        redraw = redraw || self->m_aControls[i]->m_bRedrawPending;
        self->m_aControls[i]->m_bRedrawPending = 0;
    }
    if (redraw)
        self->RefreshControls();
}

Boolean WYNFileDialog::MyNavObjectFilterCallback(AEDesc* item, NavFileOrFolderInfo* info, void* data, NavFilterModes)
{
    auto* self = static_cast<WYNFileDialog*>(data);
    WCHAR path[MAX_PATH];
    // Items that are not FSRefs, folders and items with unreadable paths are always shown.
    if (!item || item->descriptorType != typeFSRef || (info && info->isFolder) || !PathOfItem(item, path))
        return true;
    // Files are shown or hidden by the extensions of the current pattern.
    return WYNFilterShowsFile(path, self->CurrentPattern());
}
