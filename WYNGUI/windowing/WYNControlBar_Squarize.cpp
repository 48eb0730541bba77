// Wrapping a bar's controls into rows (or columns) of a chosen width (or height). Icon
// buttons of one group stay together as a run; any other control is a run of its own.
#include "../controls/WYNIconButtonCtrl.h"
#include "WYNControlBar.h"

#include <algorithm>
#include <climits>

namespace {

struct Run {
    std::vector<WYNControl*> controls;
    int length = 0;     // along the rows (or columns)
    int thickness = 0;  // across them
};

int Along(const WYNRect& r, bool rows) { return rows ? r.Width() : r.Height(); }
int Across(const WYNRect& r, bool rows) { return rows ? r.Height() : r.Width(); }

std::vector<Run> RunsOf(const std::vector<WYNControl*>& controls, bool rows)
{
    std::vector<Run> runs;
    bool open = false;
    for (WYNControl* c : controls) {
        if (!open)
            runs.emplace_back();
        Run& run = runs.back();
        const WYNRect r = c->GetControlRect();
        run.controls.push_back(c);
        run.length += Along(r, rows);
        run.thickness = std::max(run.thickness, Across(r, rows));
        auto* icon = dynamic_cast<WYNIconButtonCtrl*>(c);
        open = icon && !icon->FindeGroupe();
    }
    return runs;
}

}  // namespace

void WYNControlBar::Squarize(int width) { Wrap(true, width); }

void WYNControlBar::SquarizeV(int height) { Wrap(false, height); }

void WYNControlBar::Wrap(bool rows, int request)
{
    if (rows != (m_bHorizontal != 0))
        for (WYNControl* c : m_aControls)
            c->FlipControl();
    const bool wide = m_rectWindow.Width() > m_rectWindow.Height();
    const int startAlong = rows ? (wide ? 15 : 6) : (wide ? 7 : 15);
    const int startAcross = rows ? (wide ? 6 : 18) : (wide ? 18 : 6);
    const std::vector<Run> runs = RunsOf(m_aControls, rows);
    const long long current = rows ? m_rectWindow.Width() : m_rectWindow.Height();
    int longest = 0;
    for (const Run& run : runs)
        longest = std::max(longest, run.length);

    // At the current size: the shortest run that would begin a line and the shortest one
    // that would end one.
    long long beginning = LLONG_MAX / 4, ending = LLONG_MAX / 4;
    int pos = startAlong;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (pos > startAlong && pos + runs[i].length > current) {
            beginning = std::min<long long>(beginning, runs[i].length);
            ending = std::min<long long>(ending, runs[i - 1].length);
            pos = startAlong;
        }
        pos += runs[i].length;
    }
    if (ending == LLONG_MAX / 4 && !runs.empty())
        ending = runs.back().length;

    // A request is a direction too: it is taken only when it moves a run to another line.
    long long size = current;
    const long long magnitude = request < 0 ? -(long long)request : request;
    if (request > 0 && magnitude > longest && magnitude > current + beginning)
        size = magnitude;
    else if (request < 0 && magnitude > longest && magnitude < current - ending)
        size = magnitude;
    size = std::max<long long>(size, longest);

    pos = startAlong;
    int line = startAcross, thickness = 0, farthest = 0;
    for (const Run& run : runs) {
        if (pos > startAlong && pos + run.length > size) {
            line += thickness;
            thickness = 0;
            pos = startAlong;
        }
        for (WYNControl* c : run.controls) {
            const WYNRect r = c->GetControlRect();
            c->SetControlPos(rows ? pos : line, rows ? line : pos, r.Width(), r.Height(), 0);
            pos += Along(r, rows);
        }
        farthest = std::max(farthest, pos);
        thickness = std::max(thickness, run.thickness);
    }
    const int along = std::max(farthest, longest) + 6, across = line + thickness + 7;
    SetWindowPos(nullptr, 0, 0, rows ? along : across, rows ? across : along, kNoMove | kNoZOrder);
    m_bHorizontal = rows ? 1 : 0;
}
