// The get and put file dialogs: running one plays the queued answer's steps through the
// event procedure, as the user's actions would reach it, or, with nothing queued under the
// X11 display, lets the user work its window (NavDialogWindow.cpp).
#include "NavDialog.h"

#include "Display.h"
#include "MacPathResolver.h"
#include "MacText.h"
#include "Posix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace macsim {
namespace {

// The queue of scripted answers, taken oldest first, one by each NavDialogRun, and the record of
// every dialog run so far; the mutex guards both.
struct FileDialogDesk {
    std::mutex mutex;
    std::deque<NavFileAnswer> answers;
    std::vector<ShownFileDialog> shown;
};

FileDialogDesk& Desk()
{
    // A function-local static is built on first use, so queueing works whatever the order of
    // static initialisation.
    static FileDialogDesk desk;
    return desk;
}

std::string Text(CFStringRef string) { return TextOfCFString(string); }

}  // namespace

namespace navdialog {

std::string ParentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // "/a/b" gives "/a"; "/a" (slash at 0) and a name with no slash both give "/".
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name)
{
    // No doubled slash at the root: Join("/", "x") is "/x", Join("/a", "x") is "/a/x".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Existing(const std::string& path, bool* isFolder)
{
    FSRef ref;
    Boolean directory = false;
    // The path goes through an FSRef and back, so the answer is the spelling the volume keeps; any
    // failure gives "" and leaves *isFolder untouched.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &directory) != noErr)
        return "";
    if (isFolder)
        *isFolder = directory;
    UInt8 spelled[kMaxMacPath + 1];
    return FSRefMakePath(&ref, spelled, sizeof spelled) == noErr ? reinterpret_cast<const char*>(spelled) : "";
}

NavCBRec Record(NavDialogRef d)
{
    // Both rectangles start as the current custom area; Resize overrides them for
    // kNavCBAdjustRect.
    NavCBRec rec{};
    rec.context = d;
    rec.window = d->window;
    rec.customRect = d->shown.customArea;
    rec.previousRect = d->shown.customArea;
    rec.userAction = d->action;
    return rec;
}

void Send(NavDialogRef d, NavEventCallbackMessage message, NavCBRec& rec)
{
    // The message is logged even when there is no event procedure, so the record lists every
    // message the dialog would have sent.
    d->shown.messages.push_back(message);
    if (d->eventProc)
        d->eventProc(message, &rec, d->userData);
}

void Send(NavDialogRef d, NavEventCallbackMessage message)
{
    NavCBRec rec = Record(d);
    Send(d, message, rec);
}

void List(NavDialogRef d, const std::string& folder)
{
    // Selection and scroll are reset because row numbers of the old folder mean nothing in the new
    // one.
    d->folder = folder;
    d->selectedRow = -1;
    d->scroll = 0;
    d->shown.listed.clear();
    d->shown.hidden.clear();
    std::vector<std::string> names;
    if (DIR* dir = macsim::opendir(folder.c_str())) {
        while (dirent* entry = macsim::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        macsim::closedir(dir);
    }
    // Sorting gives a fixed order for rows and for the shown record.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        bool shown = true;
        FSRef ref;
        Boolean isFolder = false;
        std::string path = Join(folder, name);
        // Only a get dialog with an object filter asks it; a put dialog lists everything, and an
        // item that yields no FSRef stays shown.
        if (!d->save && d->filterProc &&
            FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &isFolder) == noErr) {
            AEDesc item{typeNull, nullptr};
            AECreateDesc(typeFSRef, &ref, sizeof ref, &item);
            NavFileOrFolderInfo info{0, isFolder, true, 0, 0};
            // A false answer moves the name to the hidden list, which Accept then refuses to
            // choose.
            shown = d->filterProc(&item, &info, d->userData, kNavFilteringBrowserList);
            AEDisposeDesc(&item);
        }
        (shown ? d->shown.listed : d->shown.hidden).push_back(name);
    }
    // Painting waits for a visible window, since List also runs before ShowWindow and from
    // scripted steps.
    if (d->window && IsWindowVisible(d->window))
        PaintList(d);
}

void ListFolderOf(NavDialogRef d, const std::string& path)
{
    std::string folder = ParentOf(path);
    // Relisting only on a change of folder keeps the selection and scroll when items of the same
    // folder are selected.
    if (folder != d->folder)
        List(d, folder);
}

ControlRef FindAdded(NavDialogRef d, const std::string& name)
{
    // "#n" picks the n-th added control, counting from 1: "#2" gives added[1]; "#0", "#abc" or a
    // number past the end give null. A lone "#" or any other name matches a control's title, the
    // first one winning.
    if (name.size() > 1 && name[0] == '#') {
        size_t index = std::strtoul(name.c_str() + 1, nullptr, 10);
        return index >= 1 && index <= d->added.size() ? d->added[index - 1] : nullptr;
    }
    for (ControlRef control : d->added)
        if (DescribeControl(control).title == name)
            return control;
    return nullptr;
}

AEDescList FileList(const std::vector<std::string>& paths)
{
    AEDescList list{typeNull, nullptr};
    AECreateList(nullptr, 0, false, &list);
    for (const std::string& path : paths)
        AEPutPtr(&list, 0, typeFileURL, path.data(), Size(path.size()));
    return list;
}

void SelectItems(NavDialogRef d, std::vector<std::string> paths)
{
    for (std::string& path : paths)
        if (std::string spelled = Existing(path); !spelled.empty())
            path = spelled;
    if (!paths.empty())
        ListFolderOf(d, paths.front());
    AEDescList list = FileList(paths);
    NavCBRec rec = Record(d);
    // The list lives only for the Send call and is disposed right after it.
    rec.eventData.eventDataParms.param = &list;
    Send(d, kNavCBSelectEntry, rec);
    AEDisposeDesc(&list);
}

void SelectFilter(NavDialogRef d, SInt32 index)
{
    // The index is stored even when out of range; the item name is filled only for a valid index,
    // and menuType carries the index itself.
    d->filter = index;
    NavMenuItemSpec spec{};
    spec.menuCreator = kNavPopupExtensionCreator;
    spec.menuType = OSType(index);
    if (index >= 0 && size_t(index) < d->shown.filters.size())
        ToPascal(d->shown.filters[size_t(index)], spec.menuItemName);
    NavCBRec rec = Record(d);
    rec.eventData.eventDataParms.param = &spec;
    Send(d, kNavCBPopupMenuSelect, rec);
}

}  // namespace navdialog

namespace {

using namespace navdialog;

void Click(NavDialogRef d, ControlRef control)
{
    Rect b;
    GetControlBounds(control, &b);
    Rect content;
    GetWindowBounds(d->window, kWindowContentRgn, &content);
    EventRecord event{};
    event.what = mouseDown;
    // The control's centre in port coordinates is offset by the content's top-left to give a
    // global point: bounds {10,20,30,60} in content at top 100, left 200 give v 120, h 240. Point
    // is vertical first.
    event.where = Point{SInt16(content.top + (b.top + b.bottom) / 2), SInt16(content.left + (b.left + b.right) / 2)};
    NavCBRec rec = Record(d);
    rec.eventData.eventDataParms.event = &event;
    Send(d, kNavCBEvent, rec);
}

void Resize(NavDialogRef d, Point delta)
{
    Rect before = d->shown.customArea;
    // Top and bottom move by delta.v and the right edge by delta.h; the left edge stays. The
    // window grows by the same amounts.
    Rect after{SInt16(before.top + delta.v), before.left, SInt16(before.bottom + delta.v),
               SInt16(before.right + delta.h)};
    Rect port;
    GetWindowPortBounds(d->window, &port);
    SizeWindow(d->window, SInt16(port.right + delta.h), SInt16(port.bottom + delta.v), true);
    d->shown.customArea = after;
    Paint(d, false);
    NavCBRec rec = Record(d);
    rec.customRect = after;
    rec.previousRect = before;
    // The event procedure hears the new and the previous area only after the window has been
    // resized and repainted.
    Send(d, kNavCBAdjustRect, rec);
}

// Plays one step; false (with the reason on stderr) when it names no control or pop-up item.
bool Perform(NavDialogRef d, const NavUserStep& step)
{
    switch (step.kind) {
    case NavUserStep::Kind::select:
        SelectItems(d, step.paths);
        return true;
    case NavUserStep::Kind::filter:
        // The range is checked here because SelectFilter takes any index.
        if (step.number < 0 || size_t(step.number) >= d->shown.filters.size()) {
            std::fprintf(stderr, "macsim: the file dialog has no pop-up item %d\n", int(step.number));
            return false;
        }
        SelectFilter(d, step.number);
        // The folder is listed again so the object filter is asked anew under the new pop-up item.
        List(d, d->folder);
        return true;
    case NavUserStep::Kind::resize:
        Resize(d, step.delta);
        return true;
    case NavUserStep::Kind::call:
        if (step.call)
            step.call(d);
        return true;
    case NavUserStep::Kind::click:
    case NavUserStep::Kind::setText:
        break;
    }
    // Clicks and typed text both need a custom control, named by title or "#n".
    ControlRef control = FindAdded(d, step.control);
    if (!control) {
        std::fprintf(stderr, "macsim: the file dialog has no custom control \"%s\"\n", step.control.c_str());
        return false;
    }
    if (step.kind == NavUserStep::Kind::click) {
        Click(d, control);
    } else {
        CFStringRef text = CFStringCreateWithCString(nullptr, step.text.c_str(), kCFStringEncodingUTF8);
        // The text goes by pointer to its CFStringRef, its size being that of the reference.
        SetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text);
        CFRelease(text);
    }
    return true;
}

// The answer's choice, checked as the user could make it: items that are there and that
// the list shows. Answers false when it cannot be made.
bool Accept(NavDialogRef d, const NavFileAnswer& answer)
{
    std::vector<std::string> chosen;
    for (const std::string& path : answer.choose) {
        bool isFolder = false;
        std::string spelled = Existing(path, &isFolder);
        // Any missing path fails the whole answer, and a put dialog accepts folders only.
        if (spelled.empty() || (d->save && !isFolder))
            return false;
        chosen.push_back(spelled);
    }
    if (d->save) {
        // A put dialog saves into exactly one folder.
        if (chosen.size() != 1)
            return false;
        List(d, chosen[0]);
        if (!answer.saveName.empty()) {
            CFStringRef typed = CFStringCreateWithCString(nullptr, answer.saveName.c_str(), kCFStringEncodingUTF8);
            NavDialogSetSaveFileName(d, typed);
            CFRelease(typed);
        }
        // The name may come from the answer or from what the event procedure set earlier.
        if (Text(d->saveName).empty())
            return false;  // nobody can save without a name
        // Replacing is true when the folder already holds an item of that name.
        d->replacing = !Existing(Join(chosen[0], Text(d->saveName))).empty();
    } else {
        for (const std::string& path : chosen) {
            ListFolderOf(d, path);
            std::string name = path.substr(path.find_last_of('/') + 1);
            // Each chosen item must be a row of its folder that the filter showed, not merely
            // exist.
            if (std::find(d->shown.listed.begin(), d->shown.listed.end(), name) == d->shown.listed.end())
                return false;
        }
        SelectItems(d, chosen);
    }
    d->shown.chosen = chosen;
    return true;
}

NavDialogRef Create(bool save, const NavDialogCreationOptions* options, NavEventUPP eventProc, void* userData)
{
    auto d = new __NavDialog;
    d->save = save;
    d->eventProc = eventProc;
    d->userData = userData;
    d->shown.save = save;
    NavDialogCreationOptions defaults;
    NavGetDefaultDialogCreationOptions(&defaults);
    // A null options pointer falls back to the defaults.
    const NavDialogCreationOptions& o = options ? *options : defaults;
    d->shown.windowTitle = Text(o.windowTitle);
    d->shown.clientName = Text(o.clientName);
    d->shown.message = Text(o.message);
    d->shown.actionButtonLabel = Text(o.actionButtonLabel);
    d->shown.cancelButtonLabel = Text(o.cancelButtonLabel);
    d->shown.optionFlags = o.optionFlags;
    d->shown.modality = o.modality;
    d->shown.parent = o.parentWindow;
    for (CFIndex i = 0; i < CFArrayGetCount(o.popupExtension); ++i)
        d->shown.filters.push_back(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(o.popupExtension, i))));
    // The dialog keeps its own string, built from the text, and releases it in NavDialogDispose or
    // when a new name is set.
    d->saveName = CFStringCreateWithCString(nullptr, Text(o.saveFileName).c_str(), kCFStringEncodingUTF8);
    // A 560 by 350 starting window; NavDialogRun resizes it once the custom area is known.
    Rect bounds{120, 232, SInt16(120 + kCustomTop + kButtonsHeight), SInt16(232 + kWidth)};
    // On failure the name and the record are freed and null returned, which the callers report as
    // memFullErr.
    if (CreateNewWindow(kMovableModalWindowClass, 0, &bounds, &d->window) != noErr) {
        CFRelease(d->saveName);
        delete d;
        return nullptr;
    }
    std::string title = !d->shown.windowTitle.empty() ? d->shown.windowTitle : save ? "Save" : "Open";
    Str255 pascal;
    ToPascal(title, pascal);
    SetWTitle(d->window, pascal);
    return d;
}

}  // namespace

NavUserStep SelectStep(std::vector<std::string> paths)
{
    NavUserStep step;
    step.kind = NavUserStep::Kind::select;
    step.paths = std::move(paths);
    return step;
}

NavUserStep FilterStep(SInt32 index)
{
    NavUserStep step;
    step.kind = NavUserStep::Kind::filter;
    step.number = index;
    return step;
}

NavUserStep ClickStep(const std::string& control)
{
    NavUserStep step;
    step.kind = NavUserStep::Kind::click;
    step.control = control;
    return step;
}

NavUserStep SetTextStep(const std::string& control, const std::string& text)
{
    NavUserStep step;
    step.kind = NavUserStep::Kind::setText;
    step.control = control;
    step.text = text;
    return step;
}

NavUserStep ResizeStep(SInt16 dh, SInt16 dv)
{
    NavUserStep step;
    step.kind = NavUserStep::Kind::resize;
    // Point holds the vertical part first, so dh and dv swap places.
    step.delta = Point{dv, dh};
    return step;
}

NavUserStep CallStep(std::function<void(NavDialogRef)> call)
{
    NavUserStep step;
    step.kind = NavUserStep::Kind::call;
    step.call = std::move(call);
    return step;
}

void QueueFileDialogAnswer(const NavFileAnswer& answer)
{
    std::lock_guard<std::mutex> hold(Desk().mutex);
    Desk().answers.push_back(answer);
}

bool TakeFileDialogAnswer(NavFileAnswer& answer)
{
    std::lock_guard<std::mutex> hold(Desk().mutex);
    if (Desk().answers.empty())
        return false;
    // Answers are taken in the order they were queued.
    answer = Desk().answers.front();
    Desk().answers.pop_front();
    return true;
}

std::vector<ShownFileDialog> ShownFileDialogs()
{
    std::lock_guard<std::mutex> hold(Desk().mutex);
    // A copy is returned under the lock, so callers keep it after later runs.
    return Desk().shown;
}

void ForgetFileDialogs()
{
    std::lock_guard<std::mutex> hold(Desk().mutex);
    Desk().answers.clear();
    Desk().shown.clear();
}

}  // namespace macsim

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions)
{
    if (!outOptions)
        return paramErr;
    *outOptions = NavDialogCreationOptions{};
    outOptions->optionFlags = kNavDefaultNavDlogOptions;
    // (-1, -1) is kept as the default location.
    outOptions->location = Point{-1, -1};
    outOptions->modality = kWindowModalityAppModal;
    return noErr;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle, NavEventUPP eventProc,
                                NavPreviewUPP, NavObjectFilterUPP filterProc, void* callBackUD,
                                NavDialogRef* outDialog)
{
    if (!outDialog)
        return paramErr;
    *outDialog = macsim::Create(false, options, eventProc, callBackUD);
    if (!*outDialog)
        return memFullErr;
    (*outDialog)->filterProc = filterProc;
    return noErr;
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType, OSType, NavEventUPP eventProc,
                                void* callBackUD, NavDialogRef* outDialog)
{
    if (!outDialog)
        return paramErr;
    *outDialog = macsim::Create(true, options, eventProc, callBackUD);
    return *outDialog ? noErr : memFullErr;
}

OSStatus NavDialogRun(NavDialogRef d)
{
    using namespace macsim;
    using namespace macsim::navdialog;
    if (!d)
        return paramErr;
    NavFileAnswer answer;
    // One queued answer is consumed per run, whether or not the user also works the window.
    bool answered = TakeFileDialogAnswer(answer);
    d->shown.proposedName = Text(d->saveName);
    d->shown.filterAtStart = d->filter;
    d->action = kNavUserActionNone;

    NavCBRec customize = Record(d);
    // The event procedure is handed an empty area at the custom area's corner and asks for a size
    // by moving its right and bottom edges.
    customize.customRect = Rect{kCustomTop, kMargin, kCustomTop, kMargin};
    Send(d, kNavCBCustomize, customize);
    // The area stays where the dialog puts it; its size is what was asked, within reason.
    SInt16 width = SInt16(std::clamp(customize.customRect.right - customize.customRect.left, 0, 1000));
    SInt16 height = SInt16(std::clamp(customize.customRect.bottom - customize.customRect.top, 0, 600));
    d->shown.customArea = Rect{kCustomTop, kMargin, SInt16(kCustomTop + height), SInt16(kMargin + width)};
    SizeWindow(d->window, std::max<SInt16>(kWidth, SInt16(width + 2 * kMargin)),
               SInt16(kCustomTop + height + kButtonsHeight), false);
    ShowWindow(d->window);
    // A location set through kNavCtlSetLocation before the run is listed first; otherwise the
    // root.
    List(d, d->shown.location.empty() ? "/" : d->shown.location);
    Paint(d, false);

    Send(d, kNavCBStart);
    // After kNavCBStart the starting pop-up item is sent as a selection.
    SelectFilter(d, d->filter);
    OSStatus result = noErr;
    bool accepted = false;
    // The user works the window only when nothing was queued and the display is X11; otherwise the
    // answer's steps are played, and an empty answer is a cancel.
    if (!answered && Display::Get().IsX11()) {
        accepted = RunWithUser(d);
    } else {
        bool ok = true;
        for (const NavUserStep& step : answer.steps)
            if (!(ok = Perform(d, step)))
                break;
        // A step that fails gives paramErr and an unmakeable choice fnfErr; an answer with nothing
        // to choose is a cancel even after its steps ran.
        if (!ok)
            result = paramErr;
        else if (answered && !answer.choose.empty() && !Accept(d, answer))
            result = fnfErr;
        accepted = ok && result == noErr && answered && !answer.choose.empty();
    }
    // The action is set before kNavCBTerminate so the event procedure can read it then.
    d->action = accepted ? (d->save ? kNavUserActionSaveAs : kNavUserActionOpen) : kNavUserActionCancel;
    HideWindow(d->window);
    Send(d, kNavCBTerminate);

    d->shown.accepted = accepted;
    if (!accepted)
        d->shown.chosen.clear();
    d->shown.filter = d->filter;
    d->shown.saveName = d->save ? Text(d->saveName) : "";
    d->shown.controls.clear();
    for (ControlRef control : d->added)
        d->shown.controls.push_back(DescribeControl(control));
    std::lock_guard<std::mutex> hold(Desk().mutex);
    // The dialog's record is added under the lock once everything about the run is known.
    Desk().shown.push_back(d->shown);
    return result;
}

OSStatus NavDialogGetReply(NavDialogRef d, NavReplyRecord* reply)
{
    if (!d || !reply)
        return paramErr;
    *reply = NavReplyRecord{};
    // An unaccepted dialog still answers noErr, with validRecord false and a null selection.
    reply->selection = AEDesc{typeNull, nullptr};
    if (!d->shown.accepted)
        return noErr;
    reply->selection = macsim::FileList(d->shown.chosen);
    reply->validRecord = true;
    // Replacing is reported only for a put dialog.
    reply->replacing = d->save && d->replacing;
    return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef d) { return d ? d->action : kNavUserActionNone; }

// The dialog's own reference is returned, null for a get dialog.
CFStringRef NavDialogGetSaveFileName(NavDialogRef d) { return d && d->save ? d->saveName : nullptr; }

OSStatus NavDialogSetSaveFileName(NavDialogRef d, CFStringRef name)
{
    if (!d || !name)
        return paramErr;
    // Retaining before releasing keeps the string alive when the same string is set again.
    CFRetain(name);
    CFRelease(d->saveName);
    d->saveName = name;
    return noErr;
}

WindowRef NavDialogGetWindow(NavDialogRef d) { return d ? d->window : nullptr; }

OSErr NavCustomControl(NavDialogRef d, NavCustomControlMessage selector, void* parms)
{
    if (!d || !parms)
        return paramErr;
    switch (selector) {
    case kNavCtlSetLocation: {
        std::string path = macsim::PathOfFileDescriptor(static_cast<const AEDesc*>(parms));
        if (path.empty())
            return fnfErr;
        // The path is only stored here and is listed at the next run's start.
        d->shown.location = path;
        return noErr;
    }
    case kNavCtlAddControl: {
        auto control = static_cast<ControlRef>(parms);
        // Only a control in the dialog's window can be added; adding it again changes nothing.
        if (GetControlOwner(control) != d->window)
            return paramErr;
        if (std::find(d->added.begin(), d->added.end(), control) == d->added.end())
            d->added.push_back(control);
        return noErr;
    }
    case kNavCtlSelectCustomType: {
        auto spec = static_cast<const NavMenuItemSpec*>(parms);
        // menuType is the pop-up index, checked against the filters; the index is stored without a
        // message, and NavDialogRun sends it when it starts.
        if (spec->menuCreator != kNavPopupExtensionCreator || spec->menuType >= d->shown.filters.size())
            return paramErr;
        d->filter = SInt32(spec->menuType);
        return noErr;
    }
    default:
        return paramErr;
    }
}

void NavDialogDispose(NavDialogRef d)
{
    if (!d)
        return;
    // The custom controls go before the window that owns them.
    macsim::DisposeControlsOf(d->window);
    DisposeWindow(d->window);
    CFRelease(d->saveName);
    delete d;
}
