/*
 * Builds and runs a message box. The constructor picks the icon from the flags' high 16 bits.
 * LayOut sizes the window from the text's width, centres it on the main display and creates the
 * controls. CreateControls places the icon, the text label and the buttons of the set in the low
 * 16 bits, right-aligned. A button command sets the result to its id - 101 and ends the box
 * through OnOK, and letter keys post those commands.
 */
#include "WYNMessageBoxDlg.h"

#include "CLR.h"
#include "ControlRecord.h"
#include "Windows.h"
#include "WYNApplication.h"
#include "WYNFont.h"
#include "WYNLabelCtrl.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNPictureCtrl.h"
#include "WYNTextButtonCtrl.h"

#include <algorithm>

// Shared by every box: when set, SetupWindow ends each box at once through OnOK.
int WYNMessageBoxDlg::bAutoCloseDialog = 0;

namespace {

constexpr int kButtonWidth = 60, kButtonHeight = 21, kButtonPitch = 72, kButtonGap = 12;

// The label string of a button id; the set 0x40A words its Yes and No differently.
UINT LabelOf(int id, UINT set)
{
    // The set 0x40A words 107 and 108 differently from other sets. Ids not listed, 112 among them,
    // take label 12.
    switch (id) {
    case 102: return 0;
    case 103: return 1;
    case 104: return 6;
    case 105: return 7;
    case 106: return 8;
    case 107: return set == 0x40A ? 5 : 9;
    case 108: return set == 0x40A ? 17 : 11;
    case 110: return 2;
    case 111: return 10;
    default: return 12;
    }
}

// What a button says when the product's strings lack its label: a box nobody can answer
// by reading would be worse than one in English.
const char16_t* BuiltInLabel(UINT label)
{
    // Labels 5 and 9 both read Yes, and every label not listed, such as 11 and 17, reads No.
    switch (label) {
    case 0: return u"OK";
    case 1: return u"Cancel";
    case 2: return u"Help";
    case 5:
    case 9: return u"Yes";
    case 6: return u"Abort";
    case 7: return u"Retry";
    case 8: return u"Ignore";
    case 10: return u"Yes to all";
    case 12: return u"No to all";
    default: return u"No";
    }
}

int IconOf(UINT flags)
{
    // Only an exact high half matches, so combined bits such as 0x3 give no icon. For example,
    // flags 0x40001 give picture 86.
    switch (flags >> 16) {
    case 0x1: return 89;
    case 0x2: return 88;
    case 0x4: return 86;
    case 0x8: return 87;
    default: return -1;
    }
}

// The width of a run of text in the font, tabs to their stops.
int64_t TextWidth(const WYNFont* font, const WCHAR* begin, const WCHAR* end)
{
    if (!font)
        return 0;
    int64_t w = 0;
    for (const WCHAR* p = begin; p != end; ++p)
        w += *p == u'\t' ? font->TabAdvance(int(std::min<int64_t>(w, INT32_MAX / 2))) : font->GetCharWidth(*p);
    return w;
}

}  // namespace

WYNMessageBoxDlg::WYNMessageBoxDlg(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int* result,
                                   int helpId)
    : WYNDialog(parent, -1, -1), m_sText(text ? text : u""), m_sCaption(caption ? caption : u""), m_nBoxFlags(flags),
      m_pResult(result), m_nIconID(IconOf(flags)), m_nHelpID(helpId)
{
    SetFlags(kFrame | kCaption);
}

WYNMessageBoxDlg::~WYNMessageBoxDlg() = default;

std::vector<int> WYNMessageBoxDlg::ButtonsOf(UINT set)
{
    // set is the low 16 bits of the flags, and any set not listed gets a lone 102.
    switch (set) {
    case 0x0003: return {102, 103};
    case 0x000C: return {107, 108};
    case 0x000E: return {107, 108, 103};
    case 0x0016: return {107, 111, 103};
    case 0x001C: return {107, 111, 108};
    case 0x001E: return {107, 111, 108, 103};
    case 0x002A: return {108, 112, 103};
    case 0x003C: return {107, 111, 108, 112};
    case 0x003E: return {107, 111, 108, 112, 103};
    case 0x0082: return {105, 103};
    case 0x00C2: return {104, 105, 106};
    case 0x0201: return {102, 110};
    case 0x0203: return {102, 103, 110};
    case 0x040A: return {108, 103, 107};
    default: return {102};
    }
}

int WYNMessageBoxDlg::CapturedButtonOf(UINT set)
{
    // This is the button passed to SetCapture. For sets not listed, it is 107 when the set has
    // that button and 102 otherwise, so 0x000C gives 107.
    switch (set) {
    case 0x002A: return 108;
    case 0x0082:
    case 0x00C2: return 105;
    case 0x0003:
    case 0x0201:
    case 0x0203: return 102;
    default: {
        const std::vector<int> buttons = ButtonsOf(set);
        return std::find(buttons.begin(), buttons.end(), 107) != buttons.end() ? 107 : 102;
    }
    }
}

int WYNMessageBoxDlg::TextLeft() const
{
    // 20 without an icon; with a 32-pixel-wide icon, 20 + 32 + 8 = 60.
    return m_nIconID == -1 ? 20 : 20 + WYNPicture(unsigned(m_nIconID), 0).width + 8;
}

WYNSize WYNMessageBoxDlg::ComputeSize(int screenWidth, int screenHeight) const
{
    const WYNFont* font = pWYNApplication ? pWYNApplication->GetFont(0) : nullptr;
    const WCHAR* text = m_sText;
    const WCHAR* end = text + m_sText.GetLength();
    int64_t T = TextWidth(font, text, end);
    if (m_nIconID != -1)
        T += WYNPicture(unsigned(m_nIconID), 0).width;
    const UINT set = m_nBoxFlags & 0xFFFF;
    // The minimum width follows the button count: 364 for the five buttons of 0x3E, 292 for the
    // four-button sets 0x1E and 0x3C, and 220 otherwise.
    const int M = set == 0x3E ? 364 : (set == 0x1E || set == 0x3C) ? 292 : 220;
    const int C = std::min(screenWidth, 1024);
    // With T 300 on a 1024-wide screen, 324 < 512 gives max(220, 116, 324) = 324. Text of 488
    // pixels or wider takes half of C, here 512.
    const int W = T + 24 < C / 2 ? std::max({M, 116, int(T + 24)}) : C / 2;
    // A narrow screen leaves the text no room: one pixel keeps the count of lines finite.
    const int64_t A = std::max(1, W - 12 - TextLeft());
    int64_t N = 0;
    // N counts the lines beyond the first. Without a newline it is the wraps of the whole width,
    // icon included: T 700 over A 300 gives 2. Each newline adds 1 plus its own line's wraps.
    if (std::find(text, end, u'\n') == end) {
        N = T / A;
    } else {
        const WCHAR* start = text;
        for (const WCHAR* p = text; p != end; ++p)
            if (*p == u'\n') {
                N += TextWidth(font, start, p) / A + 1;
                start = p + 1;
            }
        N += TextWidth(font, start, end) / A;
    }
    const int64_t glyph = font ? font->height : 0;
    // With N 2 and a 13-pixel font, 3 × 13 + 81 = 120. The height never goes below 120, and never
    // above the screen height less 16.
    const int64_t H = std::min<int64_t>(std::max<int64_t>(120, (N + 1) * glyph + 81), screenHeight - 16);
    return WYNSize(W, int(H));
}

void WYNMessageBoxDlg::SetupWindow()
{
    LayOut();
    if (bAutoCloseDialog)
        OnOK();
}

void WYNMessageBoxDlg::LayOut()
{
    const CGRect display = CGDisplayBounds(CGMainDisplayID());
    const int SW = int(display.size.width), SH = int(display.size.height);
    const WYNSize size = ComputeSize(SW, SH);
    SetWindowPos(nullptr, (SW - size.cx) / 2, (SH - size.cy) / 2, size.cx, size.cy, 0x4, true);
    SetCaption(m_sCaption);
    // What the box says, kept with its window for a script or a test that drives the program
    // and cannot read the pixels as words.
    const std::string said = m_sText.ToString();
    SetWindowProperty(m_hWnd, MacFourCC("WYN "), MacFourCC("text"), ByteCount(said.size()), said.data());
    // The controls come after SetWindowPos because CreateControls reads their positions from
    // m_rectWindow.
    CreateControls();
}

void WYNMessageBoxDlg::CreateControls()
{
    const int W = m_rectWindow.Width(), H = m_rectWindow.Height();
    if (m_nIconID != -1) {
        const WYNPicture icon(unsigned(m_nIconID), 0);
        AddControl(new WYNPictureCtrl(this, kIconID, WYNRect(16, 42, 16 + icon.width, 42 + icon.height), m_nIconID));
    }
    ControlRecord record = ControlRecord::Make(2);
    record.id = kTextID;
    record.left = TextLeft();
    record.top = 42;
    record.right = W - 12;
    // The label stops 37 pixels above the bottom, above the button row at H - 29 to H - 8.
    record.bottom = H - 37;
    record.style = uint32_t(WYNControl::GetDefaultTextAlign());
    auto* label = new WYNLabelCtrl(this, record);
    label->SetColor(CLR(0, 0, 0));
    label->SetOpacity(0.7f);
    label->SetText(m_sText);

    const UINT set = m_nBoxFlags & 0xFFFF;
    const std::vector<int> ids = ButtonsOf(set);
    std::vector<int> widths(ids.size(), kButtonWidth);
    if (set == 0x40A) {
        const int language = pWYNApplication ? pWYNApplication->GetResourceLanguage() : 0;
        // Only the first button of set 0x40A is widened, and only for languages 0, 1 and 2.
        widths[0] = language == 0 ? 78 : language == 1 ? 96 : language == 2 ? 84 : kButtonWidth;
    }
    int right = W - 8;
    // Buttons are placed from the last id back, ending 8 pixels from the right with 12-pixel gaps.
    // With W 300 and three 60-wide buttons they span 232–292, 160–220 and 88–148.
    for (size_t i = ids.size(); i-- > 0;) {
        auto* button = new WYNTextButtonCtrl(this, ids[i], WYNRect(right - widths[i], H - 29, right, H - 8), 0, 2);
        const UINT labelId = LabelOf(ids[i], set);
        // The zeroed buffer reads as empty when no string is fetched, so the built-in label is
        // used.
        WCHAR label200[201] = {};
        if (pWYNApplication)
            pWYNApplication->GetString(labelId, label200, 200);
        button->SetText(label200[0] ? label200 : BuiltInLabel(labelId));
        AddControl(button);
        right -= widths[i] + kButtonGap;
    }
    // Added right to left; the list, and so the tab order, goes left to right.
    std::reverse(m_aControls.end() - std::ptrdiff_t(ids.size()), m_aControls.end());
    SetCapture(CapturedButtonOf(set));
}

int WYNMessageBoxDlg::OnWYNCommand(int message, int id, void* param)
{
    if (message == eMsgCommand && id >= kFirstButtonID && id <= kLastButtonID) {
        *m_pResult = id - 101;
        if (id == kHelpButtonID && pWYNApplication)
            pWYNApplication->ShowHelp(m_nHelpID);
        OnOK();
        return 1;
    }
    return WYNDialog::OnWYNCommand(message, id, param);
}

bool WYNMessageBoxDlg::Choose(std::initializer_list<int> ids)
{
    // The first id the box has is posted, and the command is delayed so it runs after the key
    // handler returns.
    for (int id : ids)
        if (HasControlWithID(id)) {
            PostDelayedNotification(eMsgCommand, id, nullptr);
            return true;
        }
    return false;
}

int WYNMessageBoxDlg::OnWYNKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == u' ') {
        PostDelayedNotification(eMsgCommand, eCmdOK, nullptr);
        return 0;
    }
    // Lowercase letters are folded to uppercase.
    const UINT letter = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    bool chosen = false;
    switch (letter) {
    case 'A': chosen = Choose({104, 111, 112}); break;
    case 'C': chosen = Choose({103}); break;
    case 'D':
    case 'N': chosen = Choose({108, 112}); break;
    case 'H': chosen = Choose({110}); break;
    case 'I': chosen = Choose({106}); break;
    case 'O': chosen = Choose({102}); break;
    case 'R': chosen = Choose({105}); break;
    case 'S':
    case 'Y': chosen = Choose({107, 111}); break;
    default: break;
    }
    // Keys that choose nothing go to WYNDialog.
    return chosen ? 0 : WYNDialog::OnWYNKeyDown(key, repeat, flags);
}

int WYNMessageBoxDlg::DefaultOKResult() const
{
    // Later tests win, so bit 0x1 always gives 1. For example, flags 0xC give 6, because 0x4 is
    // tested after 0x8.
    int r = 1;
    if (m_nBoxFlags & 0x8)
        r = 7;
    if (m_nBoxFlags & 0x80)
        r = 4;
    if (m_nBoxFlags & 0x40)
        r = 3;
    if (m_nBoxFlags & 0x4)
        r = 6;
    if (m_nBoxFlags & 0x1)
        r = 1;
    return r;
}

int WYNMessageBoxDlg::DefaultCancelResult() const
{
    // Bit 0x2 wins over 0x8, and 0x8 over 0x100, so flags 0x0003 give 2 and flags 0xC give 7.
    int r = 1;
    if (m_nBoxFlags & 0x100)
        r = 5;
    if (m_nBoxFlags & 0x8)
        r = 7;
    if (m_nBoxFlags & 0x2)
        r = 2;
    return r;
}

void WYNMessageBoxDlg::OnOK()
{
    // A result already set by a button is kept.
    if (*m_pResult == 0)
        *m_pResult = DefaultOKResult();
    EndDialog(eCmdOK);
}

void WYNMessageBoxDlg::OnCancel()
{
    *m_pResult = DefaultCancelResult();
    EndDialog(eCmdCancel);
}
