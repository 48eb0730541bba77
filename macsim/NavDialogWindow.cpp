// The window of a get or put file dialog: the current folder and its list, the custom
// area, and a row of the pop-up of filters (a button that moves to the next one), the name
// field of a put dialog and the Cancel and Open or Save buttons. A user at the X11 display
// works it: a click selects an item, a double click or the action button opens a folder
// (".." goes up) or accepts a file, the wheel scrolls the list, clicks in the custom area
// go to the event procedure, keys type the name; Return acts, Escape cancels.
#include "NavDialog.h"

#include "EventLoop.h"
#include "MacUnicode.h"
#include "SystemLook.h"
#include "SystemText.h"

#include <algorithm>

namespace macsim {
namespace navdialog {
namespace {

using namespace look;

// The window regions a click can land in.
enum class Part { none, list, custom, filter, name, cancel, action };

Rect PortBounds(NavDialogRef d)
{
    Rect all;
    GetWindowPortBounds(d->window, &all);
    return all;
}

Rect ListBounds(NavDialogRef d)
{
    // The list runs from kListTop to 12 above the custom area: with the area at 300 it ends at
    // 288.
    return Rect{kListTop, kMargin, SInt16(d->shown.customArea.top - 12), SInt16(PortBounds(d).right - kMargin)};
}

// ".." (when the folder has a parent) and the items the filter showed.
std::vector<std::string> Rows(NavDialogRef d)
{
    std::vector<std::string> rows = d->shown.listed;
    if (d->folder != "/")
        rows.insert(rows.begin(), "..");
    return rows;
}

int VisibleRows(NavDialogRef d)
{
    Rect list = ListBounds(d);
    // Whole rows inside the list's one-pixel frame: (288 - 36 - 2) / 18 gives 13.
    return std::max(0, (list.bottom - list.top - 2) / kRow);
}

Rect RowBounds(NavDialogRef d, int row)
{
    Rect list = ListBounds(d);
    // Rows count from the top of the list as shown, not from the first item: row 0 starts at 37.
    SInt16 top = SInt16(list.top + 1 + row * kRow);
    return Rect{top, SInt16(list.left + 1), SInt16(top + kRow), SInt16(list.right - 1)};
}

Rect PartBounds(NavDialogRef d, Part part)
{
    Rect all = PortBounds(d);
    // The bottom strip holds controls 24 high, 12 below where the button band starts. In a 560 by
    // 450 port, action is {412,454,436,544} and cancel {412,354,436,444}.
    SInt16 top = SInt16(all.bottom - kButtonsHeight + 12), bottom = SInt16(top + 24);
    SInt16 right = SInt16(all.right - kMargin);
    // The name field moves 160 to the right when the pop-up button is there.
    SInt16 nameLeft = SInt16(kMargin + (d->shown.filters.empty() ? 0 : 160));
    switch (part) {
    case Part::action:
        return Rect{top, SInt16(right - 90), bottom, right};
    case Part::cancel:
        return Rect{top, SInt16(right - 190), bottom, SInt16(right - 100)};
    case Part::filter:
        // Absent parts answer an empty rectangle, which PartAt never hits.
        return d->shown.filters.empty() ? Rect{} : Rect{top, kMargin, bottom, SInt16(kMargin + 150)};
    case Part::name:
        return d->save ? Rect{top, nameLeft, bottom, SInt16(nameLeft + 170)} : Rect{};
    case Part::list:
        return ListBounds(d);
    case Part::custom:
        return d->shown.customArea;
    case Part::none:
        break;
    }
    return Rect{};
}

Part PartAt(NavDialogRef d, Point local)
{
    // Buttons are tried before the list and custom area; the first hit wins.
    for (Part part : {Part::action, Part::cancel, Part::filter, Part::name, Part::list, Part::custom}) {
        Rect r = PartBounds(d, part);
        if (PtInRect(local, &r))
            return part;
    }
    return Part::none;
}

void Button(const Rect& r, const std::string& label, const RGBColor& face, const RGBColor& ink)
{
    Fill(r, face);
    Frame(r);
    // The label is centred but starts no less than 4 inside the left edge, its baseline 7 above
    // the bottom.
    SInt16 h = SInt16(std::max<int>(r.left + 4, (r.left + r.right - SystemTextWidth(label)) / 2));
    DrawSystemText(h, SInt16(r.bottom - 7), label, ink, r);
}

void PaintBottom(NavDialogRef d)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(d->window);
    std::string action = !d->shown.actionButtonLabel.empty() ? d->shown.actionButtonLabel : d->save ? "Save" : "Open";
    std::string cancel = !d->shown.cancelButtonLabel.empty() ? d->shown.cancelButtonLabel : "Cancel";
    Button(PartBounds(d, Part::action), action, kSelection, kWhite);
    Button(PartBounds(d, Part::cancel), cancel, kWhite, kBlack);
    // The pop-up button shows the current filter's name only when the index is within the filters.
    if (!d->shown.filters.empty() && d->filter >= 0 && size_t(d->filter) < d->shown.filters.size())
        Button(PartBounds(d, Part::filter), d->shown.filters[size_t(d->filter)], kWhite, kBlack);
    if (d->save) {
        Rect field = PartBounds(d, Part::name);
        Fill(field, kWhite);
        Frame(field);
        Rect inside = field;
        InsetRect(&inside, 4, 1);
        DrawSystemText(inside.left, SInt16(field.bottom - 7), TextOfCFString(d->saveName), kBlack, inside);
    }
    SetPort(saved);
}

// Opens the selected folder or accepts the selected file; a put dialog with nothing
// selected saves in the folder shown. True once accepted.
bool Act(NavDialogRef d)
{
    std::vector<std::string> rows = Rows(d);
    if (d->selectedRow < 0 || size_t(d->selectedRow) >= rows.size()) {
        // With no valid row, only a put dialog that has a name can accept, saving into the folder
        // shown.
        if (!d->save || TextOfCFString(d->saveName).empty())
            return false;
        d->shown.chosen = {d->folder};
        d->replacing = !Existing(Join(d->folder, TextOfCFString(d->saveName))).empty();
        return true;
    }
    const std::string& name = rows[size_t(d->selectedRow)];
    // ".." stands for the parent folder.
    std::string path = name == ".." ? ParentOf(d->folder) : Join(d->folder, name);
    bool isFolder = false;
    // An item gone since listing cannot be opened or chosen.
    if (Existing(path, &isFolder).empty())
        return false;
    if (isFolder) {
        // Opening a folder lists it and resets the selection; the dialog goes on.
        List(d, path);
        return false;
    }
    if (d->save) {
        // Choosing an existing file names it, as a user would to replace it.
        CFStringRef typed = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
        NavDialogSetSaveFileName(d, typed);
        CFRelease(typed);
        d->selectedRow = -1;
        // Accepting takes another Act with no row selected.
        Paint(d, true);
        return false;
    }
    d->shown.chosen = {path};
    return true;
}

// -1 while the dialog goes on, 0 when cancelled, 1 when accepted.
int Press(NavDialogRef d, Point global, EventModifiers modifiers, UInt32 clicks)
{
    Rect content;
    GetWindowBounds(d->window, kWindowContentRgn, &content);
    // The global click is made local by the content's top-left.
    Point local{SInt16(global.v - content.top), SInt16(global.h - content.left)};
    switch (PartAt(d, local)) {
    case Part::cancel:
        return 0;
    case Part::action:
        return Act(d) ? 1 : -1;
    case Part::filter:
        // The button cycles to the next filter: with 3 filters, item 2 goes to 0. It is only hit
        // when filters exist, so the modulus is never zero.
        SelectFilter(d, SInt32((size_t(d->filter) + 1) % d->shown.filters.size()));
        List(d, d->folder);
        PaintBottom(d);
        return -1;
    case Part::list: {
        // The row comes from the click's height: local v 73 with the list at 36 gives (73 - 36 -
        // 1) / 18 = 2, plus the scroll.
        int row = (local.v - ListBounds(d).top - 1) / kRow;
        int index = d->scroll + row;
        std::vector<std::string> rows = Rows(d);
        // A click below the last row or past the visible rows clears the selection.
        d->selectedRow = row >= 0 && row < VisibleRows(d) && size_t(index) < rows.size() ? index : -1;
        // ".." can be selected but is not sent as a selection.
        if (d->selectedRow >= 0 && rows[size_t(index)] != "..")
            SelectItems(d, {Join(d->folder, rows[size_t(index)])});
        PaintList(d);
        // A double click on a row acts on it, as the action button would.
        return d->selectedRow >= 0 && clicks >= 2 && Act(d) ? 1 : -1;
    }
    case Part::custom: {
        // Clicks in the custom area reach the event procedure as a mouse-down with the global
        // point and modifiers.
        EventRecord event{};
        event.what = mouseDown;
        event.where = global;
        event.modifiers = modifiers;
        NavCBRec rec = Record(d);
        rec.eventData.eventDataParms.event = &event;
        Send(d, kNavCBEvent, rec);
        return -1;
    }
    case Part::name:
    case Part::none:
        break;
    }
    return -1;
}

void Scroll(NavDialogRef d, EventRef event)
{
    SInt32 delta = 0;
    GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr, &delta);
    // The scroll stays between 0 and the rows that do not fit: 20 rows with 13 visible allow 0..7.
    // A positive wheel delta scrolls toward the top.
    int most = std::max(0, int(Rows(d).size()) - VisibleRows(d));
    d->scroll = std::clamp(d->scroll - int(delta), 0, most);
    PaintList(d);
}

int Type(NavDialogRef d, char code, UniChar unit)
{
    // Escape cancels, and Return or Enter act; a get dialog ignores every other key.
    if (code == 0x1B)
        return 0;
    if (code == 0x0D || code == 0x03)
        return Act(d) ? 1 : -1;
    if (!d->save)
        return -1;
    std::u16string name = Utf8ToUtf16(TextOfCFString(d->saveName));
    // Backspace drops the last UTF-16 unit; other control characters are ignored.
    if (code == 0x08 && !name.empty())
        name.pop_back();
    else if (unit >= 0x20 && unit != 0x7F)
        name += unit;
    else
        return -1;
    CFStringRef typed = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(name.data()),
                                                     CFIndex(name.size()));
    // When the string cannot be made, the name stays and the strip is only repainted.
    if (typed) {
        NavDialogSetSaveFileName(d, typed);
        CFRelease(typed);
    }
    PaintBottom(d);
    return -1;
}

}  // namespace

void PaintList(NavDialogRef d)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(d->window);
    Rect all = PortBounds(d);
    // Everything above the custom area, less 4, is repainted, with the folder's path at baseline
    // 24.
    Fill(Rect{0, 0, SInt16(d->shown.customArea.top - 4), all.right}, kFace);
    DrawSystemText(kMargin, 24, d->folder, kBlack, all);
    Rect list = ListBounds(d);
    Fill(list, kWhite);
    Frame(list);
    std::vector<std::string> rows = Rows(d);
    // Drawing starts at the scrolled row and stops at whichever ends first, the visible rows or
    // the items.
    for (int row = 0; row < VisibleRows(d) && size_t(d->scroll + row) < rows.size(); ++row) {
        Rect r = RowBounds(d, row);
        bool selected = d->scroll + row == d->selectedRow;
        if (selected)
            Fill(r, kSelection);
        DrawSystemText(SInt16(r.left + 6), SInt16(r.bottom - 5), rows[size_t(d->scroll + row)],
                       selected ? kWhite : kBlack, r);
    }
    SetPort(saved);
}

void Paint(NavDialogRef d, bool withControls)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(d->window);
    Fill(PortBounds(d), kFace);
    PaintList(d);
    PaintBottom(d);
    SetPort(saved);
    // The custom controls are drawn after the port is restored, and only when asked.
    if (withControls)
        for (ControlRef control : d->added)
            Draw1Control(control);
}

bool RunWithUser(NavDialogRef d)
{
    SelectWindow(d->window);
    Paint(d, true);
    for (;;) {
        EventRef event = nullptr;
        // A quarter-second wait; a time-out or any other error loops, and a quit request ends the
        // dialog as a cancel.
        OSStatus status = ReceiveNextEvent(0, nullptr, 0.25, true, &event);
        if (status == eventLoopQuitErr)
            return false;
        if (status != noErr)
            continue;
        EventClass eventClass = GetEventClass(event);
        EventKind kind = GetEventKind(event);
        int outcome = -1;
        WindowRef target = nullptr;
        if (eventClass == kEventClassMouse) {
            // The dialog is modal: every other mouse event is its own and dropped.
            Point where{0, 0};
            UInt32 clicks = 1, modifiers = 0;
            GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
            GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof clicks, nullptr, &clicks);
            GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                              &modifiers);
            if (kind == kEventMouseDown)
                outcome = Press(d, where, EventModifiers(modifiers), clicks);
            else if (kind == kEventMouseWheelMoved)
                Scroll(d, event);
        } else if (eventClass == kEventClassKeyboard) {
            char code = 0;
            UniChar unit = 0;
            GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &code);
            GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof unit, nullptr, &unit);
            if (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat)
                outcome = Type(d, code, unit);
        } else if (eventClass == kEventClassWindow && kind == kEventWindowUpdate &&
                   GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof target, nullptr,
                                     &target) == noErr &&
                   target == d->window) {
            BeginUpdate(d->window);
            Paint(d, true);
            EndUpdate(d->window);
        } else {
            // Other events, such as updates of other windows, go to the normal dispatcher.
            SendEventToEventTarget(event, GetEventDispatcherTarget());
        }
        ReleaseEvent(event);
        // Only a cancel (0) or an acceptance (1) ends the loop.
        if (outcome >= 0)
            return outcome == 1;
    }
}

}  // namespace navdialog

Rect FileDialogRowBounds(NavDialogRef dialog, int row)
{
    return dialog ? navdialog::RowBounds(dialog, row) : Rect{};
}

Rect FileDialogPartBounds(NavDialogRef dialog, FileDialogPart part)
{
    using navdialog::Part;
    if (!dialog)
        return Rect{};
    switch (part) {
    case FileDialogPart::cancel:
        return navdialog::PartBounds(dialog, Part::cancel);
    case FileDialogPart::action:
        return navdialog::PartBounds(dialog, Part::action);
    case FileDialogPart::filter:
        return navdialog::PartBounds(dialog, Part::filter);
    case FileDialogPart::name:
        break;
    }
    // The name field and any unlisted part answer the name's bounds.
    return navdialog::PartBounds(dialog, Part::name);
}

}  // namespace macsim
