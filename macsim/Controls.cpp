/*
 * Keeps every control in one process-wide table guarded by a recursive mutex. Creation calls
 * allocate an OpaqueControlRef through Make, record it in creation order, and parent it to the
 * window's root control when one exists. Every other call first checks the pointer with IsLive, so
 * a disposed or unknown pointer yields paramErr, 0 or nullptr instead of being dereferenced. Roots
 * and keyboard focus are per-window maps into the same table, and Forget clears any entry that
 * names a control it deletes. Drawing copies the control under the lock and draws the copy in the
 * window's port after releasing the lock.
 */
#include "Controls.h"

#include "SystemLook.h"
#include "SystemText.h"

#include <algorithm>
#include <map>
#include <mutex>

// root is the default kind; a root is made only by CreateRootControl, with empty bounds, and is
// never drawn or hit by TestControl.
enum class ControlKind { root, pushButton, checkBox, staticText, groupBox, editText, imageWell };

struct OpaqueControlRef {
    ControlKind kind = ControlKind::root;
    WindowRef window = nullptr;
    // Set at creation to the window's root, if it had one then, and changed only by EmbedControl;
    // DisposeTree follows it downward.
    ControlRef parent = nullptr;
    std::string title;
    Rect bounds{};
    // Any nonzero value draws a check box as checked; HandleControlClick flips it between 0 and 1.
    SInt32 value = 0;
    bool autoToggle = false;
    bool visible = true;
    // Counts Draw1Control calls on a live control in a valid window, hidden ones included;
    // reported by DescribeControl.
    int draws = 0;
    // Only the handle is stored; the control never frees it.
    PicHandle picture = nullptr;
};

namespace {

using namespace macsim::look;
// A shade darker than a window, so a button stands out on it.
const RGBColor kButtonFace{0xE8E8, 0xE8E8, 0xE8E8};

// Controls are made and used on the main thread; tests may read them from another.
struct ControlTable {
    // Recursive because calls that hold it call others that lock again: CreateRootControl calls
    // Make, HandleControlClick calls TestControl, and ControlsOfWindow calls DescribeControl.
    std::recursive_mutex mutex;
    // The owning list: a pointer counts as live exactly while it is here, which is what IsLive
    // checks.
    std::vector<ControlRef> controls;  // creation order
    std::map<WindowRef, ControlRef> roots;
    std::map<WindowRef, ControlRef> focus;
};

ControlTable& Table()
{
    static ControlTable table;
    return table;
}

// Linear search, so the caller must hold the mutex; null is never live.
bool IsLive(ControlRef control)
{
    const auto& all = Table().controls;
    return control && std::find(all.begin(), all.end(), control) != all.end();
}

// The output is cleared before validation, so every failure leaves it nullptr. A root made here
// finds no roots entry yet, so it gets no parent. A control made before its window has a root
// stays parentless until embedded.
OSStatus Make(ControlKind kind, WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* out)
{
    if (!out)
        return paramErr;
    *out = nullptr;
    if (!window || !IsValidWindowPtr(window) || !bounds)
        return paramErr;
    auto control = new OpaqueControlRef;
    control->kind = kind;
    control->window = window;
    control->bounds = *bounds;
    control->title = macsim::TextOfCFString(title);
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    auto root = Table().roots.find(window);
    control->parent = root == Table().roots.end() ? nullptr : root->second;
    Table().controls.push_back(control);
    *out = control;
    return noErr;
}

// The names DescribeControl reports; root falls out of the switch to the final return.
const char* KindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::pushButton:
        return "push button";
    case ControlKind::checkBox:
        return "check box";
    case ControlKind::staticText:
        return "static text";
    case ControlKind::groupBox:
        return "group box";
    case ControlKind::editText:
        return "edit text";
    case ControlKind::imageWell:
        return "image well";
    case ControlKind::root:
        break;
    }
    return "root";
}

// Caller holds the mutex. Removes the control from any window's focus or root entry before
// deleting it, so neither map keeps a freed pointer.
void Forget(ControlRef control)
{
    auto& t = Table();
    for (auto it = t.focus.begin(); it != t.focus.end();)
        it = it->second == control ? t.focus.erase(it) : std::next(it);
    for (auto it = t.roots.begin(); it != t.roots.end();)
        it = it->second == control ? t.roots.erase(it) : std::next(it);
    t.controls.erase(std::remove(t.controls.begin(), t.controls.end(), control), t.controls.end());
    delete control;
}

// The control and everything embedded in it, innermost first.
void DisposeTree(ControlRef control)
{
    // Children are collected first because Forget erases from the list being scanned. EmbedControl
    // refuses cycles, so this recursion ends.
    std::vector<ControlRef> children;
    for (ControlRef c : Table().controls)
        if (c->parent == control)
            children.push_back(c);
    for (ControlRef child : children)
        DisposeTree(child);
    Forget(control);
}

void Draw(const OpaqueControlRef& c)
{
    const Rect& b = c.bounds;
    // Vertical middle plus 4; for top 10 and bottom 30 the baseline is 24.
    const SInt16 baseline = SInt16((b.top + b.bottom) / 2 + 4);
    switch (c.kind) {
    case ControlKind::pushButton: {
        Fill(b, kButtonFace);
        Frame(b, kGrey);
        // Centres the title: left 20, right 100 and text width 40 give h = 40. The max below
        // starts a title wider than the button at its left edge.
        SInt16 h = SInt16((b.left + b.right - macsim::SystemTextWidth(c.title)) / 2);
        macsim::DrawSystemText(std::max(h, b.left), baseline, c.title, kBlack, b);
        break;
    }
    case ControlKind::checkBox: {
        // A 12-by-12 box ending one pixel under the baseline: baseline 24 gives top 13, bottom 25.
        Rect box{SInt16(baseline - 11), b.left, SInt16(baseline + 1), SInt16(b.left + 12)};
        Fill(box, kWhite);
        Frame(box, kGrey);
        if (c.value != 0) {
            // Inset by 3 on each side leaves a 6-by-6 black square for a checked box.
            InsetRect(&box, 3, 3);
            Fill(box, kBlack);
        }
        macsim::DrawSystemText(SInt16(b.left + 18), baseline, c.title, kBlack, b);
        break;
    }
    case ControlKind::staticText:
        macsim::DrawSystemText(b.left, SInt16(b.top + macsim::kSystemTextSize), c.title, kBlack, b);
        break;
    case ControlKind::groupBox: {
        // The frame starts 7 below the top, so the title drawn at top + 11 sits across its upper
        // edge.
        Rect line{SInt16(b.top + 7), b.left, b.bottom, b.right};
        Frame(line, kGrey);
        macsim::DrawSystemText(SInt16(b.left + 8), SInt16(b.top + 11), c.title, kBlack, b);
        break;
    }
    case ControlKind::editText: {
        Fill(b, kWhite);
        Frame(b, kGrey);
        Rect inside = b;
        InsetRect(&inside, 3, 1);
        macsim::DrawSystemText(inside.left, SInt16(b.top + macsim::kSystemTextSize + 2), c.title, kBlack, inside);
        break;
    }
    case ControlKind::imageWell: {
        Fill(b, kWhite);
        Rect inside = b;
        InsetRect(&inside, 2, 2);
        if (c.picture)
            DrawPicture(c.picture, &inside);
        // Framed after the picture, so the picture cannot cover the border.
        Frame(b, kGrey);
        break;
    }
    case ControlKind::root:
        break;
    }
}

}  // namespace

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl)
{
    return Make(ControlKind::pushButton, window, bounds, title, outControl);
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl)
{
    OSStatus err = Make(ControlKind::checkBox, window, bounds, title, outControl);
    if (err == noErr) {
        (*outControl)->value = initialValue;
        (*outControl)->autoToggle = autoToggle;
    }
    return err;
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text, const ControlFontStyleRec*,
                                 ControlRef* outControl)
{
    return Make(ControlKind::staticText, window, bounds, text, outControl);
}

OSStatus CreateGroupBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, Boolean,
                               ControlRef* outControl)
{
    return Make(ControlKind::groupBox, window, bounds, title, outControl);
}

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean,
                                      const ControlFontStyleRec*, ControlRef* outControl)
{
    return Make(ControlKind::editText, window, bounds, text, outControl);
}

OSStatus CreateImageWellControl(WindowRef window, const Rect* bounds, const ControlButtonContentInfo* info,
                                ControlRef* outControl)
{
    OSStatus err = Make(ControlKind::imageWell, window, bounds, nullptr, outControl);
    // Here the setter can fail only with unsupported content, since the control is live and info
    // is non-null. The new control is then disposed rather than left half made.
    if (err == noErr && info && SetImageWellContentInfo(*outControl, info) != noErr) {
        DisposeControl(*outControl);
        *outControl = nullptr;
        return errDataNotSupported;
    }
    return err;
}

OSErr SetImageWellContentInfo(ControlRef control, const ControlButtonContentInfo* info)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (!IsLive(control) || !info)
        return paramErr;
    // Only image wells accept content, and only a picture handle or no content; no content clears
    // the stored picture.
    if (control->kind != ControlKind::imageWell ||
        (info->contentType != kControlNoContent && info->contentType != kControlContentPictHandle))
        return errDataNotSupported;
    control->picture = info->contentType == kControlContentPictHandle ? info->u.picture : nullptr;
    return noErr;
}

OSErr CreateRootControl(WindowRef window, ControlRef* outControl)
{
    if (!outControl || !window)
        return paramErr;
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    // Idempotent: a second call returns the window's existing root. Window validity is checked by
    // Make.
    auto found = Table().roots.find(window);
    if (found != Table().roots.end()) {
        *outControl = found->second;
        return noErr;
    }
    Rect none{0, 0, 0, 0};
    OSStatus err = Make(ControlKind::root, window, &none, nullptr, outControl);
    if (err == noErr)
        Table().roots[window] = *outControl;
    return OSErr(err);
}

OSErr GetRootControl(WindowRef window, ControlRef* outControl)
{
    if (!outControl)
        return paramErr;
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    // A null or unknown window is simply not found, giving errNoRootControl.
    auto found = Table().roots.find(window);
    *outControl = found == Table().roots.end() ? nullptr : found->second;
    return *outControl ? OSErr(noErr) : OSErr(errNoRootControl);
}

OSErr EmbedControl(ControlRef control, ControlRef container)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (!IsLive(control) || !IsLive(container) || control->window != container->window)
        return paramErr;
    // Only a root or a group box can hold other controls.
    if (container->kind != ControlKind::root && container->kind != ControlKind::groupBox)
        return errControlIsNotEmbedder;
    // Walks up from the container; finding the control means it would be embedded in itself or in
    // its own descendant. That cycle would make DisposeTree recurse forever.
    for (ControlRef up = container; up; up = up->parent)
        if (up == control)
            return paramErr;  // into itself
    control->parent = container;
    return noErr;
}

OSErr GetSuperControl(ControlRef control, ControlRef* outParent)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (!IsLive(control) || !outParent)
        return paramErr;
    *outParent = control->parent;
    // A root, or a control made before its window had a root, reports errNoRootControl with
    // nullptr.
    return control->parent ? OSErr(noErr) : OSErr(errNoRootControl);
}

void DisposeControl(ControlRef control)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    // Disposing a root disposes every control embedded under it; an unknown pointer is ignored.
    if (IsLive(control))
        DisposeTree(control);
}

WindowRef GetControlOwner(ControlRef control)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    return IsLive(control) ? control->window : nullptr;
}

OSErr SetControlData(ControlRef control, ControlPartCode, ResType tag, Size size, const void* data)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (!IsLive(control) || !data)
        return paramErr;
    // The single tag supported sets the title of any kind, not only edit text. The string is
    // converted to text, so the caller keeps its own reference.
    if (tag != kControlEditTextCFStringTag)
        return errDataNotSupported;
    if (size != Size(sizeof(CFStringRef)))
        return paramErr;
    control->title = macsim::TextOfCFString(*static_cast<const CFStringRef*>(data));
    return noErr;
}

OSErr GetControlData(ControlRef control, ControlPartCode, ResType tag, Size bufferSize, void* buffer,
                     Size* actualSize)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (!IsLive(control))
        return paramErr;
    if (tag != kControlEditTextCFStringTag)
        return errDataNotSupported;
    // The size is reported before the buffer check, so a call with a null buffer works as a size
    // query.
    if (actualSize)
        *actualSize = Size(sizeof(CFStringRef));
    if (!buffer)
        return noErr;
    if (bufferSize < Size(sizeof(CFStringRef)))
        return paramErr;
    *static_cast<CFStringRef*>(buffer) = CFStringCreateWithCString(nullptr, control->title.c_str(),
                                                                   kCFStringEncodingUTF8);
    return noErr;
}

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title)
{
    return SetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof title, &title);
}

OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle)
{
    if (!outTitle)
        return paramErr;
    return GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof *outTitle, outTitle,
                          nullptr);
}

SInt32 GetControl32BitValue(ControlRef control)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    return IsLive(control) ? control->value : 0;
}

void SetControl32BitValue(ControlRef control, SInt32 value)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (IsLive(control))
        control->value = value;
}

SInt16 GetControlValue(ControlRef control)
{
    SInt32 value = GetControl32BitValue(control);
    // Out-of-range 32-bit values saturate: 40000 reads as 32767.
    return SInt16(std::clamp<SInt32>(value, -32768, 32767));
}

void SetControlValue(ControlRef control, SInt16 value) { SetControl32BitValue(control, value); }

Rect* GetControlBounds(ControlRef control, Rect* bounds)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    // A dead control reads as an empty rectangle. The given pointer is returned even when null.
    if (bounds)
        *bounds = IsLive(control) ? control->bounds : Rect{0, 0, 0, 0};
    return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (IsLive(control) && bounds)
        control->bounds = *bounds;
}

void MoveControl(ControlRef control, SInt16 h, SInt16 v)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    // Offsets by the distance to the new top-left, keeping the size. Bounds {10,20,30,100} moved
    // to h 50, v 60 shift by 30 and 50, giving {60,50,80,130}. Embedded controls do not move.
    if (IsLive(control))
        OffsetRect(&control->bounds, SInt16(h - control->bounds.left), SInt16(v - control->bounds.top));
}

void SizeControl(ControlRef control, SInt16 width, SInt16 height)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (IsLive(control)) {
        // Width and height are measured from the current left and top.
        control->bounds.right = SInt16(control->bounds.left + width);
        control->bounds.bottom = SInt16(control->bounds.top + height);
    }
}

Boolean IsControlVisible(ControlRef control)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    return IsLive(control) && control->visible;
}

OSErr SetControlVisibility(ControlRef control, Boolean visible, Boolean draw)
{
    {
        std::lock_guard<std::recursive_mutex> hold(Table().mutex);
        if (!IsLive(control))
            return paramErr;
        control->visible = visible;
    }
    if (draw && visible)
        Draw1Control(control);
    return noErr;
}

OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (!window)
        return paramErr;
    // A null control or kControlFocusNoPart clears the window's focus; otherwise the control must
    // belong to that window.
    if (!control || part == kControlFocusNoPart) {
        Table().focus.erase(window);
        return noErr;
    }
    if (!IsLive(control) || control->window != window)
        return paramErr;
    Table().focus[window] = control;
    return noErr;
}

OSErr GetKeyboardFocus(WindowRef window, ControlRef* outControl)
{
    if (!window || !outControl)
        return paramErr;
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    auto found = Table().focus.find(window);
    *outControl = found == Table().focus.end() ? nullptr : found->second;
    return noErr;
}

ControlPartCode TestControl(ControlRef control, Point local)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    if (!IsLive(control) || !control->visible || !PtInRect(local, &control->bounds))
        return kControlNoPart;
    switch (control->kind) {
    case ControlKind::pushButton:
        return kControlButtonPart;
    case ControlKind::checkBox:
        return kControlCheckBoxPart;
    case ControlKind::editText:
        return kControlEditTextPart;
    case ControlKind::imageWell:
        return kControlImageWellPart;
    // Roots, static text and group boxes are never hit.
    default:
        return kControlNoPart;
    }
}

ControlPartCode HandleControlClick(ControlRef control, Point local, EventModifiers, ControlActionUPP)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    ControlPartCode part = TestControl(control, local);
    // Only a hit on a check box with autoToggle changes the value; the modifiers and action proc
    // are not used.
    if (part == kControlCheckBoxPart && control->autoToggle)
        control->value = control->value ? 0 : 1;
    return part;
}

void Draw1Control(ControlRef control)
{
    OpaqueControlRef copy;
    {
        std::lock_guard<std::recursive_mutex> hold(Table().mutex);
        if (!IsLive(control) || !IsValidWindowPtr(control->window))
            return;
        // Counted before the visibility test, so hidden controls also raise the count.
        ++control->draws;
        if (!control->visible)
            return;
        // The copy lets drawing run without the lock; it shares the picture handle.
        copy = *control;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The current port is saved and restored around drawing, so callers keep their own port.
    SetPortWindowPort(copy.window);
    Draw(copy);
    SetPort(saved);
}

namespace macsim {

ControlDescription DescribeControl(ControlRef control)
{
    ControlDescription d;
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    // A dead control yields a default-constructed description.
    if (!IsLive(control))
        return d;
    d.control = control;
    d.window = control->window;
    d.parent = control->parent;
    d.kind = KindName(control->kind);
    d.title = control->title;
    d.bounds = control->bounds;
    d.value = control->value;
    d.visible = control->visible;
    auto focus = Table().focus.find(control->window);
    d.focused = focus != Table().focus.end() && focus->second == control;
    d.draws = control->draws;
    d.picture = control->picture;
    return d;
}

std::vector<ControlDescription> ControlsOfWindow(WindowRef window)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    std::vector<ControlDescription> list;
    for (ControlRef c : Table().controls)
        if (c->window == window && c->kind != ControlKind::root)
            list.push_back(DescribeControl(c));
    return list;
}

void DisposeControlsOf(WindowRef window)
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    std::vector<ControlRef> mine;
    for (ControlRef c : Table().controls)
        if (c->window == window)
            mine.push_back(c);
    // Each control of the window, its root included, is forgotten directly rather than through
    // DisposeTree.
    for (ControlRef c : mine)
        Forget(c);
}

void ResetControls()
{
    std::lock_guard<std::recursive_mutex> hold(Table().mutex);
    // Every outstanding ControlRef becomes dead, and the maps are cleared to match.
    for (ControlRef c : Table().controls)
        delete c;
    Table().controls.clear();
    Table().roots.clear();
    Table().focus.clear();
}

}  // namespace macsim
