/*
 * Turns keys and wheel clicks into line and page steps on a float range. Each step lands on a
 * multiple of the step size and goes through the carrier's SetPosition with clamping asked.
 * OverShoot runs when a step hits or tries to pass an end, and NotifyPositionChange runs after
 * every step. UpdatePosition reports out-of-range values with 1, which the steps use to choose
 * OverShoot.
 */
#include "WYNKbdUpDownHelper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

void WYNKbdUpDownHelper::SetStoredRange(float minimum, float maximum)
{
    // A NaN end becomes 0 and an infinite end becomes the largest finite float.
    auto finite = [](float end) { return std::isnan(end) ? 0.0f : std::clamp(end, -FLT_MAX, FLT_MAX); };
    m_fMin = finite(minimum);
    m_fMax = finite(maximum);
}

int WYNKbdUpDownHelper::UpdatePosition(WYNControl*, float value, bool clamp)
{
    // An unchanged value returns at once, even one lying outside the range.
    if (value == m_fPosition)
        return 0;
    m_fPosition = value;
    if (value >= m_fMin && value <= m_fMax)
        return 0;
    if (clamp) {
        if (m_fPosition < m_fMin)
            m_fPosition = m_fMin;
        if (m_fPosition > m_fMax)
            m_fPosition = m_fMax;
    }
    return 1;
}

// A position less than 1 % of a step short of a multiple counts as lying on it, so that
// float noise never leaves a value one tiny step short of where the user sent it.
float WYNKbdUpDownHelper::StepUp(float position, float step)
{
    const float q = position / step;
    // Example: from 2.995 with step 1, int(2.995 + 1.01) gives 4, so 2.995 counts as 3. From 2.5,
    // int(3.51) gives 3.
    const int n = position < 0 ? int(q + 0.99f) : int(q + 1.01f);
    return float(n) * step;
}

float WYNKbdUpDownHelper::StepDown(float position, float step)
{
    const float q = position / step;
    // Example: from 3.005 with step 1, int(3.005 - 0.99) gives 2; from 0, int(-1.01) gives -1.
    const int n = position <= 0 ? int(q - 1.01f) : int(q - 0.99f);
    return float(n) * step;
}

void WYNKbdUpDownHelper::IncrementLine()
{
    // A line step calls OverShoot whenever the target had to be clamped.
    if (SetPosition(StepUp(StepOrigin(), m_fLineMagnitude), true))
        OverShoot();
    NotifyPositionChange();
}

void WYNKbdUpDownHelper::DecrementLine()
{
    if (SetPosition(StepDown(StepOrigin(), m_fLineMagnitude), true))
        OverShoot();
    NotifyPositionChange();
}

void WYNKbdUpDownHelper::IncrementPage()
{
    const float before = StepOrigin();
    // A page step calls OverShoot only when it started at the end, so one that just reaches the
    // end does not.
    if (SetPosition(StepUp(before, m_fPageMagnitude), true) && before == GetMax())
        OverShoot();
    NotifyPositionChange();
}

void WYNKbdUpDownHelper::DecrementPage()
{
    const float before = StepOrigin();
    if (SetPosition(StepDown(before, m_fPageMagnitude), true) && before == GetMin())
        OverShoot();
    NotifyPositionChange();
}

int WYNKbdUpDownHelper::OnHelperMouseWheel(UINT, short delta, const WYNPoint&)
{
    // Each unit of delta is one line step, positive up and negative down.
    for (int i = 0; i < delta; ++i)
        IncrementLine();
    for (int i = 0; i < -delta; ++i)
        DecrementLine();
    return 0;
}

int WYNKbdUpDownHelper::OnHelperKeyDown(UINT key, UINT, UINT)
{
    switch (key) {
    case 3: IncrementPage(); return 0;
    case 4: DecrementPage(); return 0;
    case 5:
        // Jumps straight to the end, calling OverShoot when already there.
        if (StepOrigin() == GetMax())
            OverShoot();
        SetPosition(GetMax(), true);
        NotifyPositionChange();
        return 0;
    case 6:
        if (StepOrigin() == GetMin())
            OverShoot();
        SetPosition(GetMin(), true);
        NotifyPositionChange();
        return 0;
    case 7:
    case 12: DecrementLine(); return 0;
    case 10:
    case 11: IncrementLine(); return 0;
    // Returns 1 for keys it does not handle and 0 for those it does.
    default: return 1;
    }
}
