/*
 * Builds a movable modal window, lists the sub-folders of the current folder and loops on the
 * event queue until the user answers. Enter refills names_ and resets selection and scroll, and
 * Paint redraws everything from that state. Press and Key turn input into state changes and return
 * true once answer_ holds the result. Run owns the loop: it routes this window's mouse, key and
 * update events to those methods and dispatches the rest.
 */
#include "FolderChooser.h"

#include "EventLoop.h"
#include "MacText.h"
#include "Posix.h"
#include "SystemLook.h"
#include "SystemText.h"

#include <algorithm>

namespace macsim {
namespace {

using namespace look;

constexpr SInt16 kWidth = 440;
constexpr SInt16 kHeight = 336;
constexpr SInt16 kMargin = 12;
constexpr SInt16 kListTop = 50;
constexpr SInt16 kListBottom = 280;
constexpr SInt16 kRow = 20;

// Frame of the list: top 50, left 12, bottom 280, right 428; rows are drawn one pixel inside it.
const Rect kList{kListTop, kMargin, kListBottom, SInt16(kWidth - kMargin)};

std::string ParentOf(const std::string& folder)
{
    size_t slash = folder.find_last_of('/');
    // The part before the last slash, or "/" when that slash is the first character or absent:
    // "/a/b" gives "/a", and "/a" gives "/".
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// Lists visible sub-folders only: names starting with a dot are skipped, stat drops anything that
// is not a folder, and the rest are sorted byte-wise; a folder that cannot be opened yields an
// empty list.
std::vector<std::string> SubFolders(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = macsim::opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = macsim::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat st;
        if (macsim::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            names.push_back(name);
    }
    macsim::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

FolderChooser::FolderChooser(const std::string& start, const std::string& title, const std::string& message)
    : message_(message)
{
    CGRect screen = CGDisplayBounds(CGMainDisplayID());
    // Centred across the screen and a third of the way down, never above 40 pixels: a 1024 by 768
    // screen gives left 292, top 144.
    SInt16 left = SInt16(std::max(0.0, (screen.size.width - kWidth) / 2));
    SInt16 top = SInt16(std::max(40.0, (screen.size.height - kHeight) / 3));
    Rect bounds{top, left, SInt16(top + kHeight), SInt16(left + kWidth)};
    CreateNewWindow(kMovableModalWindowClass, 0, &bounds, &window_);
    Str255 name;
    ToPascal(title.empty() ? kDefaultTitle : title, name);
    SetWTitle(window_, name);
    struct stat st;
    // An empty, missing or non-folder start falls back to the volume's top.
    bool exists = !start.empty() && macsim::stat(start.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    Enter(exists ? start : "/");
}

FolderChooser::~FolderChooser() { DisposeWindow(window_); }

Rect FolderChooser::RowBounds(int visibleRow)
{
    // Row 0 spans 51 to 71 vertically and row 1 spans 71 to 91, inside the list's frame.
    SInt16 top = SInt16(kList.top + 1 + visibleRow * kRow);
    return Rect{top, SInt16(kList.left + 1), SInt16(top + kRow), SInt16(kList.right - 1)};
}

Rect FolderChooser::ButtonBounds(Button button)
{
    // Buttons sit right to left, 90 pixels apart, each 80 wide and spanning 296 to 320: Choose
    // ends at 428, Open at 338, Cancel at 248.
    SInt16 right = SInt16(kWidth - kMargin - (button == Button::choose ? 0 : button == Button::open ? 90 : 180));
    return Rect{SInt16(kHeight - 40), SInt16(right - 80), SInt16(kHeight - 16), right};
}

// (280 - 50 - 2) / 20 gives 11 whole rows.
int FolderChooser::VisibleRows() const { return (kList.bottom - kList.top - 2) / kRow; }

void FolderChooser::Enter(const std::string& folder)
{
    folder_ = folder;
    names_ = SubFolders(folder);
    // ".." goes first, so it is index 0 whenever the folder has a parent; the root has none.
    if (folder != "/")
        names_.insert(names_.begin(), "..");
    // A new listing makes the old selection index and scroll offset meaningless.
    selected_ = -1;
    scroll_ = 0;
}

void FolderChooser::Paint()
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window_);
    Rect all{0, 0, kHeight, kWidth};
    Fill(all, kFace);
    DrawSystemText(kMargin, 20, message_, kBlack, all);
    DrawSystemText(kMargin, 40, folder_, kGrey, all);
    Fill(kList, kWhite);
    RGBForeColor(&kGrey);
    FrameRect(&kList);
    // Draws from scroll_ on, stopping at the last visible row or the last name.
    for (int row = 0; row < VisibleRows() && scroll_ + row < int(names_.size()); ++row) {
        Rect r = RowBounds(row);
        bool selected = scroll_ + row == selected_;
        if (selected)
            Fill(r, kSelection);
        DrawSystemText(SInt16(r.left + 6), SInt16(r.bottom - 6), names_[size_t(scroll_ + row)],
                       selected ? kWhite : kBlack, r);
    }
    const std::pair<Button, const char*> buttons[] = {
        {Button::cancel, "Cancel"}, {Button::open, "Open"}, {Button::choose, "Choose"}};
    for (const auto& [button, label] : buttons) {
        Rect r = ButtonBounds(button);
        Fill(r, button == Button::choose ? kSelection : kWhite);
        RGBForeColor(&kGrey);
        FrameRect(&r);
        SInt16 h = SInt16((r.left + r.right - SystemTextWidth(label)) / 2);
        DrawSystemText(h, SInt16(r.bottom - 7), label, button == Button::choose ? kWhite : kBlack, r);
    }
    SetPort(saved);
}

bool FolderChooser::Press(Point local, UInt32 clicks)
{
    auto in = [&](Button b) {
        Rect r = ButtonBounds(b);
        return PtInRect(local, &r);
    };
    // Valid only while selected_ is a real index; every caller checks that first.
    auto selectedPath = [&]() -> std::string {
        const std::string& name = names_[size_t(selected_)];
        if (name == "..")
            return ParentOf(folder_);
        return folder_ == "/" ? "/" + name : folder_ + "/" + name;
    };
    if (in(Button::cancel)) {
        answer_.clear();
        return true;
    }
    if (in(Button::choose)) {
        // With no selection, the folder being shown is the answer.
        answer_ = selected_ >= 0 ? selectedPath() : folder_;
        return true;
    }
    if (in(Button::open)) {
        if (selected_ >= 0)
            Enter(selectedPath());
    } else if (PtInRect(local, &kList)) {
        // A local point with v 75 gives row (75 - 51) / 20 = 1, so index scroll_ + 1.
        int row = (local.v - kList.top - 1) / kRow;
        int index = scroll_ + row;
        // A click in the list below its last name clears the selection.
        if (row >= 0 && row < VisibleRows() && index < int(names_.size())) {
            selected_ = index;
            if (clicks >= 2)
                Enter(selectedPath());
        } else {
            selected_ = -1;
        }
    }
    // Every press that does not answer repaints, whether it selected, entered or changed nothing.
    Paint();
    return false;
}

bool FolderChooser::Key(char code)
{
    if (code == 0x1B) {
        answer_.clear();
        return true;
    }
    if (code == 0x0D || code == 0x03) {
        Rect r = ButtonBounds(Button::choose);
        // Return and Enter act as a press at Choose's top-left corner, which PtInRect counts as
        // inside it.
        return Press(Point{r.top, r.left}, 1);
    }
    return false;
}

std::string FolderChooser::Run()
{
    ShowWindow(window_);
    SelectWindow(window_);
    Paint();
    for (;;) {
        EventRef event = nullptr;
        // Takes the next event off the queue, waiting at most a quarter second before looping
        // again.
        OSStatus status = ReceiveNextEvent(0, nullptr, 0.25, true, &event);
        // A quit request ends the dialog as a cancel.
        if (status == eventLoopQuitErr) {
            HideWindow(window_);
            return "";
        }
        if (status != noErr)
            continue;
        EventClass eventClass = GetEventClass(event);
        EventKind kind = GetEventKind(event);
        bool done = false;
        WindowRef target = nullptr;
        if (eventClass == kEventClassMouse) {
            // The dialog is modal: presses elsewhere are lost, as is every other mouse event.
            Point where{0, 0};
            UInt32 clicks = 1;
            GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
            GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof clicks, nullptr, &clicks);
            Rect content;
            GetWindowBounds(window_, kWindowContentRgn, &content);
            if (kind == kEventMouseDown && PtInRect(where, &content))
                done = Press(Point{SInt16(where.v - content.top), SInt16(where.h - content.left)}, clicks);
            else if (kind == kEventMouseWheelMoved && PtInRect(where, &content)) {
                SInt32 delta = 0;
                GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr,
                                  &delta);
                // Largest scroll that still fills the list: 15 names and 11 rows give 4; a
                // positive delta scrolls toward the top.
                int most = std::max(0, int(names_.size()) - VisibleRows());
                scroll_ = std::clamp(scroll_ - delta, 0, most);
                Paint();
            }
        } else if (eventClass == kEventClassKeyboard) {
            char code = 0;
            GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &code);
            if (kind == kEventRawKeyDown)
                done = Key(code);
        } else if (eventClass == kEventClassWindow && kind == kEventWindowUpdate &&
                   GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof target, nullptr,
                                     &target) == noErr &&
                   target == window_) {
            // Painting between BeginUpdate and EndUpdate answers the update for this window.
            BeginUpdate(window_);
            Paint();
            EndUpdate(window_);
        } else {
            // Anything not handled here goes to the normal dispatcher, so other windows and
            // handlers still receive it.
            SendEventToEventTarget(event, GetEventDispatcherTarget());
        }
        // Released before the answer is returned, so the final event is released too.
        ReleaseEvent(event);
        if (done) {
            HideWindow(window_);
            return answer_;
        }
    }
}

}  // namespace macsim
