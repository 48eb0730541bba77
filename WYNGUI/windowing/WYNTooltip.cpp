/*
 * Shows and hides the application's single tooltip window. ShowTooltip checks that it may show,
 * swaps the client, creates the window on first use, splits and measures the text, and places the
 * box 10 pixels right and 20 below the point, kept inside the main display. The text is painted
 * into an off-screen surface that UpdateWindow copies to the window. HideTooltip frees the surface
 * and stamps the closing time that JustClosed compares against kQuickReshowMs, and an optional
 * length makes Suppressed refuse to show until it runs out.
 */
#include "WYNTooltip.h"

#include "WYNApplication.h"
#include "WYNFont.h"
#include "WYNFrameWnd.h"
#include "WYNPicture.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

namespace {

constexpr int kOffsetX = 10;
constexpr int kOffsetY = 20;
constexpr int kBorder = 4;  // 2 pixels of frame and margin on each side
constexpr size_t kMaxFirstLine = 999;
const CLR kBackground(255, 255, 225);
const CLR kInk(0, 0, 0);

int LineWidth(const WYNFont* font, const std::u16string& line)
{
    int width = 0;
    for (char16_t c : line)
        width += c == u'\t' ? font->TabAdvance(width) : font->GetCharWidth(c);
    return width;
}

std::vector<std::u16string> Split(const std::u16string& text, char16_t separator)
{
    // Starts with one empty line, so empty text gives one line and a trailing separator adds an
    // empty last line: "a\rb\r" gives "a", "b" and "".
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == separator)
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

}  // namespace

WYNTooltip::WYNTooltip() : WYNWnd(nullptr, -1) {}

WYNTooltip::~WYNTooltip() { delete m_pSurface; }

void WYNTooltip::ReplaceClient(WYNTooltipClient* client)
{
    // The old client hears that it lost the tooltip before being replaced, even when the new
    // client is the same one.
    if (m_pClient)
        m_pClient->NotifyCloseTooltip();
    m_pClient = client;
}

void WYNTooltip::HideTooltip(const uint32_t* suppressMilliseconds)
{
    ReplaceClient(nullptr);
    if (m_hWnd) {
        // Measured on the same clock JustClosed reads, so the quick re-show lasts exactly
        // its 300 ms however long the system has been up.
        if (::IsWindowVisible(m_hWnd))
            m_nClosingTime = GetTickCount();
        HideWindow(m_hWnd);
    }
    m_bVisible = 0;
    delete m_pSurface;
    m_pSurface = nullptr;
    if (suppressMilliseconds) {
        // Stored as a length and a start time; Suppressed compares them against the tick count.
        m_nSuppressLength = *suppressMilliseconds;
        m_nSuppressStart = GetTickCount();
    }
}

bool WYNTooltip::JustClosed() const
{
    if (!m_hWnd)
        return false;
    if (::IsWindowVisible(m_hWnd))
        return true;
    // Unsigned subtraction keeps the difference right across a tick-count wrap; a closing time of
    // 0 counts as none, as PreventFastTooltipPopup sets it.
    return m_nClosingTime != 0 && GetTickCount() - m_nClosingTime < kQuickReshowMs;
}

bool WYNTooltip::Suppressed()
{
    if (!m_nSuppressLength)
        return false;
    // Once the period has passed the length is cleared, so later calls return at once.
    if (GetTickCount() - m_nSuppressStart < m_nSuppressLength)
        return true;
    m_nSuppressLength = 0;
    return false;
}

void WYNTooltip::CreateTooltipWindow()
{
    // Created off screen and tiny; ShowTooltip moves and sizes it before showing it.
    Rect bounds{-100, -100, 10, 10};
    if (CreateNewWindow(kSheetWindowClass, kWindowIgnoreClicksAttribute | kWindowNoActivatesAttribute, &bounds,
                        &m_hWnd) != noErr) {
        m_hWnd = nullptr;
        return;
    }
    m_rectWindow = WYNRect(-100, -100, 10, 10);
    SetWindowGroup(m_hWnd, GetWindowGroupOfClass(kAlertWindowClass));
    InstallEventsHandlers();
}

void WYNTooltip::ShowTooltip(WYNWnd* window, const WYNPoint& screen, const WCHAR* text, WYNTooltipClient* client)
{
    WYNApplication* app = pWYNApplication;
    // Shows only when enabled and the application is active, and only when the point lies on the
    // given window itself rather than on a window over it.
    if (!m_bEnabled || !app || !app->m_bActive || !text || !window || window->WindowFromPoint(screen) != window ||
        Suppressed())
        return;
    // The client is replaced before the collapsed-frame check, so it is recorded even when a
    // collapsed frame stops the tooltip from showing.
    ReplaceClient(client);
    if (app->m_pFrameWnd && app->m_pFrameWnd->GetHWND() && IsWindowCollapsed(app->m_pFrameWnd->GetHWND()))
        return;
    if (!m_hWnd)
        CreateTooltipWindow();
    if (!m_hWnd)
        return;
    BringToFront(m_hWnd);

    WYNFont* font = app->GetFont(0);
    int lineHeight = font ? font->height : 0;
    std::u16string all(text);
    bool pictureForm = all.find(u'\n') != std::u16string::npos;
    std::vector<std::u16string> lines;
    int width = 0;
    if (pictureForm) {
        size_t feed = all.find(u'\n');
        // A longer first line is cut: the line has a fixed room of 999 units.
        lines = {all.substr(0, std::min(feed, kMaxFirstLine)), all.substr(feed + 1)};
        WYNPicture lead(kLinePicture, 0);
        int widest = font ? std::max(LineWidth(font, lines[0]), LineWidth(font, lines[1])) : 0;
        // The width adds the leading picture's width and 8 pixels for margins and the gap before
        // the text.
        width = widest + lead.width + 8;
    } else {
        lines = Split(all, u'\r');
        for (const auto& line : lines)
            width = std::max(width, font ? LineWidth(font, line) : 0);
        // 4 pixels covers 2 pixels of frame and margin on each side.
        width += 4;
    }
    int textHeight = int(lines.size()) * lineHeight;

    WYNPoint at(screen.x + kOffsetX, screen.y + kOffsetY);
    CGRect display = CGDisplayBounds(CGMainDisplayID());
    int displayWidth = int(display.size.width), displayHeight = int(display.size.height);
    // Overflow to the right or bottom moves the box back against the display edge: width 200 at x
    // = 1300 on a display 1440 wide moves it to 1240.
    if (at.x + width >= displayWidth)
        at.x = displayWidth - width;
    if (at.y + textHeight + kBorder >= displayHeight)
        at.y = displayHeight - textHeight - kBorder;

    // The old surface is dropped before resizing; Paint builds a new one at the new size.
    delete m_pSurface;
    m_pSurface = nullptr;
    SetWindowPos(wndTopMost, at.x, at.y, width, textHeight + kBorder, kNoActivate);
    Paint(lines, pictureForm, width, lineHeight);
    ShowHide(m_hWnd, true);
    m_bVisible = 1;
    UpdateWindow();
}

void WYNTooltip::Paint(const std::vector<std::u16string>& lines, bool pictureForm, int width, int lineHeight)
{
    WYNRect box(0, 0, width, int(lines.size()) * lineHeight + kBorder);
    m_pSurface = new WYNTrueColorDC(&box, false);
    m_pSurface->FillRect(&box, kBackground);
    m_pSurface->DrawRect(box, kInk);
    WYNRect area(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2);
    const WYNFont* font = pWYNApplication->GetFont(0);
    int indent = 0;
    if (pictureForm) {
        // Image 0 leads the first line and image 1 the second, each 1 pixel inside the frame area;
        // the text is indented by the picture width plus 3.
        for (unsigned image = 0; image < 2; ++image) {
            WYNPicture lead(kLinePicture, image);
            WYNRect place(area.left + 1, area.top + 1 + int(image) * lineHeight, area.left + 1 + lead.width,
                          area.top + 1 + int(image) * lineHeight + lead.height);
            m_pSurface->CopyAlphaOnlyColors(&lead, &place, kInk);
            indent = lead.width + 3;
        }
    }
    // From the last line up, each at the bottom of what is left.
    WYNRect remaining = area;
    // Each line's rectangle comes from the area's top and its index, so line i lands at top + i *
    // lineHeight.
    for (size_t i = lines.size(); i-- > 0;) {
        WYNRect line(remaining.left + indent, remaining.top + int(i) * lineHeight, remaining.right,
                     remaining.top + int(i + 1) * lineHeight);
        if (font)
            m_pSurface->TextOut(font, &line, lines[i].c_str(), 0, kInk);
        remaining.bottom = line.top;
    }
}

void WYNTooltip::UpdateWindow()
{
    if (m_pSurface && m_hWnd) {
        WYNRect client;
        GetClientRect(&client);
        m_pSurface->SetToDevice(GetWindowPort(m_hWnd), &client, 0, 0);
    }
    // The update flag is cleared even when there is no surface or window to copy to.
    m_bNeedsUpdate = 0;
}
