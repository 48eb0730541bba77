/*
 * Lays out, draws and runs a modal standard alert. LayOutAlert turns an AlertRecord into wrapped
 * text lines and button rectangles sized from the system font, and Paint draws from that layout.
 * RunAlertWindow creates the window, paints it once, then pulls events itself until Handle reports
 * an item hit or the application is asked to quit. While the loop runs, the window and its layout
 * sit in one mutex-guarded record so another thread can find the window and the global bounds of
 * its buttons. That record's window is cleared before the window is disposed.
 */
#include "AlertWindow.h"

#include "CarbonEvents.h"
#include "Display.h"
#include "EventLoop.h"
#include "MacText.h"
#include "QuickDraw.h"
#include "Script.h"
#include "SystemLook.h"
#include "SystemText.h"
#include "TestApi.h"

#include <algorithm>
#include <mutex>

namespace macsim {
namespace {

using namespace look;

// Sizes in pixels. Every alert is kWidth wide, and successive text baselines are kLine apart.
constexpr SInt16 kWidth = 440;
constexpr SInt16 kMargin = 20;
constexpr SInt16 kIconSize = 48;
constexpr SInt16 kLine = 18;
constexpr SInt16 kButtonHeight = 22;
constexpr SInt16 kButtonGap = 12;
// A message longer than this many lines is cut: the window stays on a small screen.
constexpr size_t kMostLines = 14;

// The alert on screen now, shared with threads that call ShownAlertWindow and ShownAlertButton.
// mutex guards both fields, and window is null whenever no alert loop runs.
struct Shown {
    std::mutex mutex;
    WindowRef window = nullptr;
    AlertLayout layout;
};

// Built on first use and kept for the life of the process, so every caller sees the same record.
Shown& Current()
{
    static Shown shown;
    return shown;
}

// The text broken into lines no wider than width: at blanks, and inside a word only when
// the word alone is wider. Line breaks in the text stay.
std::vector<std::string> Wrap(const std::string& text, int width, bool bold)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Each pass takes one line of the text, up to a newline or the end. start equal to size still
    // runs once, so an empty text, or one ending in a newline, gives a last empty line: "a\nb"
    // gives "a" and "b", while "a\n" gives "a" and "".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string rest = text.substr(start, end - start);
        do {
            size_t fit = rest.size();
            // Shrinks the prefix until it fits. It first goes back to the last blank before the
            // current end, leaving the blank itself out; a blank at index 0 is not used, as the
            // line would be empty. Otherwise it goes back a byte at a time, stepping over bytes of
            // the form 10xxxxxx so a multibyte UTF-8 character is not split.
            while (fit > 0 && SystemTextWidth(rest.substr(0, fit), bold) > width) {
                const size_t blank = rest.rfind(' ', fit - 1);
                if (blank != std::string::npos && blank > 0) {
                    fit = blank;
                } else {
                    // One word wider than the line: cut it between characters.
                    do
                        --fit;
                    while (fit > 0 && (UInt8(rest[fit]) & 0xC0) == 0x80);
                }
            }
            // A non-empty rest always loses at least one byte per pass, so the loop ends; an empty
            // rest gives one empty line.
            if (fit == 0)
                fit = std::min<size_t>(1, rest.size());
            lines.push_back(rest.substr(0, fit));
            rest.erase(0, fit);
            // The single blank where the line broke is dropped so the next line does not begin
            // with it.
            if (!rest.empty() && rest[0] == ' ')
                rest.erase(0, 1);
        } while (!rest.empty());
        // Past the newline. After the last line this is size + 1, which ends the outer loop.
        start = end + 1;
    }
    // Example: 20 wrapped lines keep the first 14, and the 14th gets " …" appended.
    if (lines.size() > kMostLines) {
        lines.resize(kMostLines);
        lines.back() += " …";
    }
    return lines;
}

// An octagon for a stop, a square on its corner for the others, with a white bar across.
void PaintSign(const Rect& r, AlertType type)
{
    // c is the corner cut. For s = 48, c = 48 * 29 / 100 = 13, near s / (2 + √2) ≈ 14, which makes
    // the octagon's eight sides roughly equal.
    const SInt16 s = SInt16(r.right - r.left), c = SInt16(s * 29 / 100);
    // Stop is red and caution amber; note and plain alerts take the selection colour.
    const RGBColor colour = type == kAlertStopAlert ? RGBColor{0xD0D0, 0x2020, 0x2020}
                            : type == kAlertCautionAlert ? RGBColor{0xE8E8, 0xB0B0, 0x1010}
                                                         : kSelection;
    // The outline is recorded between OpenPoly and ClosePoly, painted, then freed with KillPoly.
    PolyHandle poly = OpenPoly();
    if (type == kAlertStopAlert) {
        MoveTo(SInt16(r.left + c), r.top);
        LineTo(SInt16(r.right - c), r.top);
        LineTo(r.right, SInt16(r.top + c));
        LineTo(r.right, SInt16(r.bottom - c));
        LineTo(SInt16(r.right - c), r.bottom);
        LineTo(SInt16(r.left + c), r.bottom);
        LineTo(r.left, SInt16(r.bottom - c));
        LineTo(r.left, SInt16(r.top + c));
        LineTo(SInt16(r.left + c), r.top);
    } else {
        // h and v are the centre of r, so the diamond's four points lie at the middle of each
        // side.
        const SInt16 h = SInt16(r.left + s / 2), v = SInt16(r.top + s / 2);
        MoveTo(h, r.top);
        LineTo(r.right, v);
        LineTo(h, r.bottom);
        LineTo(r.left, v);
        LineTo(h, r.top);
    }
    ClosePoly();
    RGBForeColor(&colour);
    PaintPoly(poly);
    KillPoly(poly);
    // The bar is 8 pixels high about the centre and spans the middle half. For s = 48 it runs from
    // left + 12 to right - 12.
    Fill(Rect{SInt16(r.top + s / 2 - 4), SInt16(r.left + s / 4), SInt16(r.top + s / 2 + 4), SInt16(r.right - s / 4)},
         kWhite);
}

void Paint(WindowRef window, const AlertRecord& record, const AlertLayout& layout)
{
    // The caller's port is saved here and restored at the end, so later drawing is not left aimed
    // at the alert.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect all;
    GetWindowPortBounds(window, &all);
    Fill(all, kFace);
    Frame(all, kGrey);
    PaintSign(layout.icon, record.type);
    // Text is clipped to the column from textLeft to the right margin.
    Rect clip{0, layout.textLeft, all.bottom, SInt16(all.right - kMargin)};
    SInt16 v = layout.messageTop;
    for (const std::string& line : layout.messageLines) {
        // Bold: the face drawn twice, a pixel apart.
        DrawSystemText(layout.textLeft, v, line, kBlack, clip);
        DrawSystemText(SInt16(layout.textLeft + 1), v, line, kBlack, clip);
        v = SInt16(v + kLine);
    }
    v = layout.explanationTop;
    for (const std::string& line : layout.explanationLines) {
        DrawSystemText(layout.textLeft, v, line, kBlack, clip);
        v = SInt16(v + kLine);
    }
    for (const AlertLayout::Button& button : layout.buttons) {
        const bool isDefault = button.item == record.defaultButton;
        // The default button is filled with the selection colour and labelled in white; the others
        // are white with black labels.
        Fill(button.bounds, isDefault ? kSelection : kWhite);
        Frame(button.bounds, kGrey);
        // The label is centred across the button, with its baseline 6 pixels above the bottom
        // edge.
        const SInt16 h = SInt16((button.bounds.left + button.bounds.right - SystemTextWidth(button.label)) / 2);
        DrawSystemText(h, SInt16(button.bounds.bottom - 6), button.label, isDefault ? kWhite : kBlack, button.bounds);
    }
    SetPort(saved);
}

SInt16 ButtonAt(const AlertLayout& layout, Point global)
{
    // Button bounds are window-local and content is global, so the point is moved by the content's
    // top-left. Point is built with the vertical coordinate first.
    const Point local{SInt16(global.v - layout.content.top), SInt16(global.h - layout.content.left)};
    for (const AlertLayout::Button& button : layout.buttons)
        if (PtInRect(local, &button.bounds))
            return button.item;
    // 0 means no button, as item numbers start at 1.
    return 0;
}

// The item a key hits; 0 for none.
SInt16 ItemOfKey(const AlertRecord& record, char code, UInt32 modifiers)
{
    // Only the character code decides, not which key made it, so any key that yields 0x0D or 0x03
    // hits the default item.
    if (code == 0x0D || code == 0x03)
        return record.defaultButton;
    if (code == 0x1B || (code == '.' && (modifiers & cmdKey)))
        return record.cancelButton ? record.cancelButton : record.defaultButton;
    return 0;
}

// -1 while the alert goes on, else the item hit. A button hits when released over the
// button it was pressed in.
SInt16 Handle(EventRef event, WindowRef window, const AlertRecord& record, const AlertLayout& layout,
              SInt16& pressed)
{
    // Mouse and keyboard events are consumed here and never dispatched. That is why clicks and
    // keys meant for other windows go nowhere while the alert runs.
    const EventClass eventClass = GetEventClass(event);
    const EventKind kind = GetEventKind(event);
    if (eventClass == kEventClassMouse) {
        Point where{0, 0};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        // A press outside every button records 0, so its release can hit nothing.
        if (kind == kEventMouseDown)
            pressed = ButtonAt(layout, where);
        else if (kind == kEventMouseUp) {
            // Example: pressed on item 2 and released over item 1 gives 0; released over item 2
            // gives 2. pressed is cleared on every release either way.
            const SInt16 hit = pressed && ButtonAt(layout, where) == pressed ? pressed : 0;
            pressed = 0;
            if (hit)
                return hit;
        }
        return -1;
    }
    if (eventClass == kEventClassKeyboard) {
        char code = 0;
        UInt32 modifiers = 0;
        // Only the first byte of the character codes is read into code.
        GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &code);
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
        // Only a first key press counts. Key-ups and other keyboard kinds answer nothing.
        const SInt16 hit = kind == kEventRawKeyDown ? ItemOfKey(record, code, modifiers) : 0;
        return hit ? hit : -1;
    }
    WindowRef target = nullptr;
    // Only an update aimed at the alert's own window is drawn here, bracketed by BeginUpdate and
    // EndUpdate.
    if (eventClass == kEventClassWindow && kind == kEventWindowUpdate &&
        GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof target, nullptr, &target) ==
            noErr &&
        target == window) {
        BeginUpdate(window);
        Paint(window, record, layout);
        EndUpdate(window);
        return -1;
    }
    // Everything else (other windows' updates, timers) goes on under the alert.
    SendEventToEventTarget(event, GetEventDispatcherTarget());
    return -1;
}

}  // namespace

AlertLayout LayOutAlert(const AlertRecord& record, const Rect& screen)
{
    AlertLayout layout;
    layout.icon = Rect{kMargin, kMargin, SInt16(kMargin + kIconSize), SInt16(kMargin + kIconSize)};
    layout.textLeft = SInt16(kMargin + kIconSize + 16);
    // The text gets 440 - 84 - 20 = 336 pixels per line, and message lines are measured bold.
    const int textWidth = kWidth - layout.textLeft - kMargin;
    if (!record.message.empty())
        layout.messageLines = Wrap(record.message, textWidth, true);
    if (!record.explanation.empty())
        layout.explanationLines = Wrap(record.explanation, textWidth, false);
    layout.messageTop = SInt16(kMargin + 13);
    // The explanation starts one line step below the last message line. The extra 6 pixels of gap
    // are added only when there is a message.
    layout.explanationTop =
        SInt16(layout.messageTop + kLine * SInt16(layout.messageLines.size()) + (layout.messageLines.empty() ? 0 : 6));
    // textBottom is the last explanation baseline plus 6. Example: a one-line message and a
    // two-line explanation give explanationTop = 33 + 18 + 6 = 57, textBottom = 57 + 36 - 18 + 6 =
    // 81, buttonsTop = max(68, 81) + 20 = 101, and a window height of 101 + 22 + 20 = 143.
    const SInt16 textBottom = SInt16(layout.explanationTop + kLine * SInt16(layout.explanationLines.size()) - kLine + 6);
    // Buttons sit a margin below whichever is lower: the icon, whose bottom is at 68, or the text.
    const SInt16 buttonsTop = SInt16(std::max<int>(layout.icon.bottom, textBottom) + kMargin);

    // Right to left: the default button, the cancel button; the other one at the left.
    auto width = [](const std::string& label) { return SInt16(std::max(72, SystemTextWidth(label) + 24)); };
    // right holds the buttons packed against the right margin, default first. Each later one goes
    // to the left of the previous one.
    std::vector<std::pair<SInt16, std::string>> right;
    auto labelOf = [&](SInt16 item) {
        return item == kAlertStdAlertCancelButton ? record.cancelText
               : item == kAlertStdAlertOtherButton ? record.otherText
                                                   : record.okText;
    };
    right.push_back({record.defaultButton, labelOf(record.defaultButton)});
    // OK and Cancel join only when they are not the default and have a label. An empty cancelText
    // therefore means no cancel button.
    for (SInt16 item : {kAlertStdAlertOKButton, kAlertStdAlertCancelButton})
        if (item != record.defaultButton && !labelOf(item).empty())
            right.push_back({item, labelOf(item)});
    SInt16 edge = SInt16(kWidth - kMargin);
    for (const auto& [item, label] : right) {
        const SInt16 w = width(label);
        // Inserting at the front keeps buttons ordered left to right. Example: a 72-wide default
        // spans 348 to 420, and the next button ends at 348 - 12 = 336.
        layout.buttons.insert(layout.buttons.begin(),
                              {item, label, Rect{buttonsTop, SInt16(edge - w), SInt16(buttonsTop + kButtonHeight), edge}});
        edge = SInt16(edge - w - kButtonGap);
    }
    // The other button stands alone at the left edge of the text column, unless it is the default,
    // in which case it is already in right.
    if (!record.otherText.empty() && record.defaultButton != kAlertStdAlertOtherButton)
        layout.buttons.insert(layout.buttons.begin(),
                              {kAlertStdAlertOtherButton, record.otherText,
                               Rect{buttonsTop, layout.textLeft, SInt16(buttonsTop + kButtonHeight),
                                    SInt16(layout.textLeft + width(record.otherText))}});

    const SInt16 height = SInt16(buttonsTop + kButtonHeight + kMargin);
    const SInt16 left = SInt16(screen.left + (screen.right - screen.left - kWidth) / 2);
    // Centred across the screen and placed a third of the spare height down, never above the
    // screen top. On a 768-high screen, a 143-high alert starts (768 - 143) / 3 = 208 below the
    // top.
    const SInt16 top = SInt16(screen.top + std::max(0, (screen.bottom - screen.top - height) / 3));
    // content is in global coordinates; everything else in the layout stays window-local.
    layout.content = Rect{top, left, SInt16(top + height), SInt16(left + kWidth)};
    return layout;
}

SInt16 RunAlertWindow(const AlertRecord& record)
{
    Display::Get().Start();
    // An alert may come before the application's event loop (a program that cannot start),
    // and the script that answers it must be running by then.
    Script::StartFromEnvironment();
    // Laid out against the main device's rectangle, so the alert is placed on the main screen.
    const AlertLayout layout = LayOutAlert(record, (*GetMainDevice())->gdRect);
    WindowRef window = nullptr;
    // Without a window the default button is answered at once, so the caller is not left waiting.
    if (CreateNewWindow(kAlertWindowClass, 0, &layout.content, &window) != noErr)
        return record.defaultButton;
    Str255 title;
    ToPascal(record.message, title);
    // The window title carries the message text.
    SetWTitle(window, title);
    // What it says, for a script or test that reads windows as text.
    const std::string said = record.explanation.empty() ? record.message : record.explanation;
    SetWindowProperty(window, TestApi::kDialogIdCreator, TestApi::kWindowTextTag, ByteCount(said.size()), said.data());
    Paint(window, record, layout);
    ShowWindow(window);
    SelectWindow(window);
    // Painted whole before it was shown: no repaint follows, so a screenshot taken while
    // the alert waits never catches it half drawn.
    Rect all;
    GetWindowPortBounds(window, &all);
    ValidWindowRect(window, &all);
    {
        // Published only after the window is painted and shown, so a reader that finds the window
        // finds it complete. The layout is copied here for ShownAlertButton.
        std::lock_guard<std::mutex> lock(Current().mutex);
        Current().window = window;
        Current().layout = layout;
    }
    SInt16 hit = -1, pressed = 0;
    while (hit < 0) {
        EventRef event = nullptr;
        // Waits with no timeout and takes the event off the queue. The loop then owns the event
        // and releases it once Handle is done with it.
        const OSStatus status = ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &event);
        if (status == eventLoopQuitErr) {
            // The application is asked to quit: the alert goes with the default answer.
            hit = record.defaultButton;
            break;
        }
        // Any other failure is ignored and the wait starts again.
        if (status != noErr)
            continue;
        // Handle dispatches the events it does not take before it returns, so the release below
        // follows every use.
        hit = Handle(event, window, record, layout, pressed);
        ReleaseEvent(event);
    }
    {
        std::lock_guard<std::mutex> lock(Current().mutex);
        // Cleared before DisposeWindow, so no reader that looks after this point is given the
        // window being disposed.
        Current().window = nullptr;
    }
    DisposeWindow(window);
    // hit is an item number of 1 or more: either a button's item or the default on quit.
    return hit;
}

WindowRef ShownAlertWindow()
{
    std::lock_guard<std::mutex> lock(Current().mutex);
    return Current().window;
}

Rect ShownAlertButton(SInt16 item)
{
    std::lock_guard<std::mutex> lock(Current().mutex);
    // Empty when no alert runs, so a layout left over from an earlier alert is never used.
    if (!Current().window)
        return Rect{};
    for (const AlertLayout::Button& button : Current().layout.buttons)
        if (button.item == item) {
            Rect r = button.bounds;
            // Converted from window-local to global by the content's top-left, the inverse of
            // ButtonAt.
            OffsetRect(&r, Current().layout.content.left, Current().layout.content.top);
            return r;
        }
    return Rect{};
}

}  // namespace macsim
