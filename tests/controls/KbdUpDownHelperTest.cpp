/*
 * Drives WYNKbdUpDownHelper through a minimal subclass that sets its range, position and step
 * sizes directly and counts the position-change and overshoot hooks. The tests check how line and
 * page steps round to multiples, clamp at the ends and report overshoot, which key codes and wheel
 * deltas move the position, and what UpdatePosition returns for values outside the range.
 */
#include "WYNKbdUpDownHelper.h"

#include <gtest/gtest.h>

namespace {

// A bare carrier: clamps like a control would and counts the hooks.
class Stepper : public WYNKbdUpDownHelper {
public:
    Stepper(float minimum, float maximum, float position, float line, float page)
    {
        m_fMin = minimum;
        m_fMax = maximum;
        m_fPosition = position;
        m_fLineMagnitude = line;
        m_fPageMagnitude = page;
    }
    // Routes every position change through UpdatePosition with a null first argument, clamping
    // when asked.
    int SetPosition(float value, bool clamp) override { return UpdatePosition(nullptr, value, clamp); }
    void NotifyPositionChange() override { ++notifies; }
    void OverShoot() override { ++overshoots; }
    int notifies = 0, overshoots = 0;
};

// Line steps go to the next multiple of 1 in the step's direction, so 2.5 up gives 3 and 3 up
// gives 4. Since 2.995 up also gives 4, a value just below a multiple counts as lying on it.
TEST(KbdUpDownHelper, LineStepsLandOnTheNextMultiple)
{
    struct Case {
        float from;
        bool up;
        float to;
    } cases[] = {
        {2.5f, true, 3}, {3, true, 4}, {2.995f, true, 4}, {-3, true, -2}, {-2.5f, true, -1}, {-0.5f, true, 0},
        {2.5f, false, 1}, {3, false, 2}, {0.5f, false, 0}, {0, false, -1}, {-2.5f, false, -3},
    };
    for (const Case& c : cases) {
        Stepper s(-10, 10, c.from, 1, 5);
        c.up ? s.IncrementLine() : s.DecrementLine();
        EXPECT_FLOAT_EQ(s.GetPosition(), c.to) << c.from << (c.up ? " up" : " down");
        EXPECT_EQ(s.notifies, 1);
        EXPECT_EQ(s.overshoots, 0);
    }
}

TEST(KbdUpDownHelper, EndsClampAndReportOvershoot)
{
    Stepper line(0, 10, 10, 1, 5);
    line.IncrementLine();  // 11 lies outside
    EXPECT_FLOAT_EQ(line.GetPosition(), 10);
    EXPECT_EQ(line.overshoots, 1);

    // A page step overshoots only when it starts at the end it runs into.
    Stepper page(0, 10, 8, 1, 5);
    // 8 + 5 = 13 is clamped to 10 with no overshoot, because the step did not start at 10. The
    // next step starts there and overshoots.
    page.IncrementPage();
    EXPECT_FLOAT_EQ(page.GetPosition(), 10);
    EXPECT_EQ(page.overshoots, 0);
    page.IncrementPage();
    EXPECT_EQ(page.overshoots, 1);

    // Home at the minimum still notifies.
    Stepper home(0, 10, 0, 1, 5);
    // Key 6 asks for the minimum while already there. It reports one overshoot, still notifies
    // once, and returns 0 as handled.
    EXPECT_EQ(home.OnHelperKeyDown(6, 1, 0), 0);
    EXPECT_EQ(home.overshoots, 1);
    EXPECT_EQ(home.notifies, 1);
}

TEST(KbdUpDownHelper, KeysAndWheel)
{
    struct Case {
        unsigned key;
        float to;
        int used;
    } cases[] = {{3, 10, 0}, {4, 0, 0}, {5, 20, 0}, {6, -20, 0}, {7, 4, 0}, {12, 4, 0}, {10, 6, 0}, {11, 6, 0}, {9, 5, 1}};
    for (const Case& c : cases) {
        Stepper s(-20, 20, 5, 1, 10);
        EXPECT_EQ(s.OnHelperKeyDown(c.key, 1, 0), c.used) << c.key;
        EXPECT_FLOAT_EQ(s.GetPosition(), c.to) << c.key;
    }
    Stepper w(-20, 20, 5, 1, 10);
    // Each wheel unit is one line and one notification: +3 takes 5 to 8, -5 takes 8 to 3, and the
    // 8 units notify 8 times.
    EXPECT_EQ(w.OnHelperMouseWheel(0, 3, WYNPoint()), 0);
    EXPECT_FLOAT_EQ(w.GetPosition(), 8);
    w.OnHelperMouseWheel(0, -5, WYNPoint());
    EXPECT_FLOAT_EQ(w.GetPosition(), 3);
    EXPECT_EQ(w.notifies, 8);
}

TEST(KbdUpDownHelper, UpdatePositionReportsOutsideValues)
{
    Stepper s(0, 100, 50, 5, 25);
    // Returns 0 for a value inside 0 to 100 and 1 for one outside it. Without clamping 250 is
    // kept; with clamping -4 becomes 0.
    EXPECT_EQ(s.UpdatePosition(nullptr, 50, true), 0);
    EXPECT_EQ(s.UpdatePosition(nullptr, 250, false), 1);
    EXPECT_FLOAT_EQ(s.GetPosition(), 250);
    EXPECT_EQ(s.UpdatePosition(nullptr, -4, true), 1);
    EXPECT_FLOAT_EQ(s.GetPosition(), 0);
}

}  // namespace
