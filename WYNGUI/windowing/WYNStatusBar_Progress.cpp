// The status bar's progress bars: each runs in pane 0 after the text it was started with,
// suspends the one running before it, and after a while shows an estimate of the time left.
#include "../controls/WYNLabelCtrl.h"
#include "../controls/WYNProgressBarCtrl.h"
#include "ControlRecord.h"
#include "EventLoop.h"
#include "WYNApplication.h"
#include "WYNFont.h"
#include "WYNStatusBar.h"

#include <algorithm>
#include <cmath>

namespace {

// Width in pixels of one tab stop in LabelWidth, and the extra width given to text narrower than a
// blank.
constexpr int kTabStep = 50;
// String resource id of the estimate's format, which is given a percentage done, whole hours and
// leftover minutes.
constexpr UINT kEstimateFormat = 76;

// With no application every resource string comes back empty, so resource variants show an empty
// text.
WYNString LoadString(UINT id) { return pWYNApplication ? pWYNApplication->GetString(id) : WYNString(); }

}  // namespace

WYNStatusBar::~WYNStatusBar()
{
    // Suspended progresses are out of the control list, which deletes only its own.
    for (const ProgressRecord& r : m_aProgressStack) {
        delete r.progress;
        delete r.label;
    }
}

int WYNStatusBar::LabelWidth(const WCHAR* text) const
{
    WYNControl* pane = GetControlAt(0);
    const WYNFont* font = pane ? pane->GetFont() : nullptr;
    if (!font)
        return 0;
    int w = 0;
    for (const WCHAR* p = text; p && *p; ++p)
        w = *p == u'\t' ? (w / kTabStep + 1) * kTabStep : w + font->GetCharWidth(*p);
    if (w < font->GetCharWidth(u' '))
        w += kTabStep;
    return w;
}

void WYNStatusBar::IniQIXProgressBar(float range, const WCHAR* text)
{
    WYNControl* pane = GetControlAt(0);
    if (!pane)
        return;
    const WYNString shown(text ? text : u"");
    // The running progress is pushed with its timing and the pane text it saved, and its controls
    // leave the control list so only the new one shows; EndProgressBar adds them back.
    if (m_pProgress) {
        m_aProgressStack.push_back(
            {m_pProgress, m_pProgressLabel, m_fStartTime, m_fRange, m_fNextUpdate, m_sSavedPane0Text});
        RemoveControl(m_pProgress);
        RemoveControl(m_pProgressLabel);
    }
    m_sSavedPane0Text = pane->GetText();
    // The saved text keeps at most kHintSize characters.
    if (m_sSavedPane0Text.GetLength() > kHintSize)
        m_sSavedPane0Text = WYNString(static_cast<const WCHAR*>(m_sSavedPane0Text), kHintSize);
    pane->SetText(shown);
    const int w = LabelWidth(shown);

    const WYNRect r = pane->GetControlRect();
    // The bar starts 8 pixels after the text and is at most 300 wide, clipped to the pane: a pane
    // spanning 0..500 with w = 120 gives a bar at 128..428 and a time label at 436..500.
    WYNRect bar(r.left + w + 8, 0, std::min(r.left + w + 308, r.right), r.bottom);
    // Text wider than the pane leaves no room, so the bar takes the whole pane rectangle.
    if (bar.right < bar.left)
        bar = r;
    WYNRect time(bar.right + 8, r.top, r.right, r.bottom);
    // When the label would start past the pane, it is given a width of 1 pixel just after the bar.
    if (r.right < time.left)
        time.right = bar.right + 9;

    const int fontId = pane->GetFont() ? int(pane->GetFont()->id) : 0;
    auto* progress = new WYNProgressBarCtrl(this, kProgressID, bar, fontId, 0, 0);
    AddControl(progress);
    ControlRecord record = ControlRecord::Make(2);
    record.id = kTimeLabelID;
    record.left = time.left;
    record.top = time.top;
    record.right = time.right;
    record.bottom = time.bottom;
    record.font = uint32_t(fontId);
    auto* label = new WYNLabelCtrl(this, record);  // a control built from a record joins its dialog
    label->SetOpacity(0.7f);
    m_pProgress = progress;
    m_pProgressLabel = label;
    m_fStartTime = GetCurrentEventTime();
    m_fRange = range;
    // The first estimate waits until the position reaches a thousandth of the range.
    m_fNextUpdate = range * 0.001f;
    progress->SetText(shown);
    // The time label stays hidden until UpdateProgressBar sees more than kEstimateDelay seconds
    // pass.
    label->Show(false);
    UpdateWindow();
    progress->SetRange(range);
}

void WYNStatusBar::IniQIXProgressBar(float range, UINT textId) { IniQIXProgressBar(range, LoadString(textId)); }

void WYNStatusBar::IniQIXProgressBar(float range, UINT formatId, const WCHAR* text)
{
    IniQIXProgressBar(range, StringFormatChecked(LoadString(formatId), text ? text : u""));
}

void WYNStatusBar::IniQIXProgressBar(float range, UINT formatId, const WCHAR* text1, const WCHAR* text2)
{
    IniQIXProgressBar(range, StringFormatChecked(LoadString(formatId), text1 ? text1 : u"", text2 ? text2 : u""));
}

void WYNStatusBar::UpdateProgressBar(float position, const WCHAR* text)
{
    // Without a running progress bar the call does nothing.
    auto* progress = dynamic_cast<WYNProgressBarCtrl*>(m_pProgress);
    if (!progress)
        return;
    progress->SetPosition(position);
    bool changed = false;
    if (text) {
        if (WYNControl* pane = GetControlAt(0))
            pane->SetText(text);
        progress->SetText(text);
        progress->MarkForRedraw();
        changed = true;
    }
    // Elapsed time is cut to whole seconds on the event clock.
    const int elapsed = int(GetCurrentEventTime() - m_fStartTime);
    // The update that first passes the delay only shows the label; the estimate itself comes on a
    // later update whose position has reached m_fNextUpdate.
    if (!m_pProgressLabel->IsVisible()) {
        if (elapsed > kEstimateDelay) {
            m_pProgressLabel->Show(true);
            changed = true;
        }
    } else if (position >= m_fNextUpdate) {
        ShowEstimate(position, elapsed);
        changed = true;
    }
    if (changed)
        UpdateWindow();
}

// Nothing done yet, or a range of nothing, leaves no share to estimate from: the label
// keeps what it showed rather than dividing by zero.
void WYNStatusBar::ShowEstimate(float position, int elapsed)
{
    const double done = m_fRange > 0 ? double(position) / double(m_fRange) : 0.0;
    // The next refresh waits for the next thousandth of position: at 12.3456 it becomes 12.346.
    m_fNextUpdate = float((std::floor(double(position) * 1000.0) + 1.0) * 0.001);
    if (!(done > 0.0) || !std::isfinite(done))
        return;
    // Time left is elapsed divided by the share done, less elapsed, capped at 1e9: 60 s at 25%
    // gives 240 - 60 = 180 s, shown as 0 hours 3 minutes.
    const double left = std::min(double(elapsed) / done - elapsed, 1e9);
    const int seconds = int(std::max(0.0, left));
    m_pProgressLabel->SetText(StringFormatChecked(LoadString(kEstimateFormat), done * 100.0, seconds / 3600,
                                           seconds / 60 % 60));
}

void WYNStatusBar::DeleteProgressControls(WYNControl* progress, WYNControl* label)
{
    // Each control's rectangle is read before it is removed and deleted, so its area can still be
    // invalidated.
    for (WYNControl* c : {progress, label}) {
        const WYNRect area = c->GetControlRect();
        RemoveControl(c);
        delete c;
        InvalidateRect(&area);
    }
}

void WYNStatusBar::EndProgressBar()
{
    if (!m_pProgress)
        return;
    DeleteProgressControls(m_pProgress, m_pProgressLabel);
    m_pProgress = m_pProgressLabel = nullptr;
    UpdateWindow();
    // Each progress gives back the text it found, so the text from before the outermost
    // one survives any nesting.
    const WYNString before = m_sSavedPane0Text;
    if (!m_aProgressStack.empty()) {
        // The suspended progress resumes with its own start time, range, next update point and
        // saved text, so its later end gives back the text from before it began.
        const ProgressRecord outer = m_aProgressStack.back();
        m_aProgressStack.pop_back();
        if (WYNControl* pane = GetControlAt(0))
            pane->SetText(outer.progress->GetText());
        m_pProgress = outer.progress;
        m_pProgressLabel = outer.label;
        m_fStartTime = outer.start;
        m_fRange = outer.range;
        m_fNextUpdate = outer.nextUpdate;
        m_sSavedPane0Text = outer.savedText;
        // Its controls rejoin the list and are fully redrawn, having been out of the list while
        // suspended.
        AddControl(m_pProgress);
        AddControl(m_pProgressLabel);
        m_pProgress->MarkForFullRedraw();
        m_pProgressLabel->MarkForFullRedraw();
    }
    // Written after the restore, so pane 0 ends with the text the ended progress found rather than
    // the outer bar's text.
    if (WYNControl* pane = GetControlAt(0))
        pane->SetText(before);
    UpdateWindow();
}
