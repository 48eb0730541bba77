// The stepping mix-in of the value controls: a float range, a position and a line and a
// page step, turned into steps by keys and wheel clicks. Each carrying class sets the five
// fields itself; it has no constructor of its own.
#pragma once

#include "WYNPoint.h"
#include "WYNTypes.h"

class WYNControl;

class WYNKbdUpDownHelper {
public:
    virtual ~WYNKbdUpDownHelper() = default;

    virtual float GetPosition() const { return m_fPosition; }
    // Where keyboard and wheel steps start: the answer of GetPosition, unless a control
    // answers callers in other units than it steps in.
    virtual float StepOrigin() const { return GetPosition(); }
    // Stores value; 1 when it lay outside the range (clamped when asked).
    virtual int UpdatePosition(WYNControl* owner, float value, bool clamp);
    virtual int SetPosition(float value, bool clamp) = 0;
    virtual void NotifyPositionChange() = 0;
    virtual void SetLineMagnitude(float v) { m_fLineMagnitude = v; }
    virtual void SetPageMagnitude(float v) { m_fPageMagnitude = v; }
    virtual float GetLineMagnitude() const { return m_fLineMagnitude; }
    virtual float GetPageMagnitude() const { return m_fPageMagnitude; }
    virtual float GetMin() const { return m_fMin; }
    virtual float GetMax() const { return m_fMax; }
    virtual void SetRange(float minimum, float maximum)
    {
        m_fMin = minimum;
        m_fMax = maximum;
    }
    virtual void IncrementLine();
    virtual void DecrementLine();
    virtual void IncrementPage();
    virtual void DecrementPage();
    virtual int OnHelperMouseWheel(UINT flags, short delta, const WYNPoint& p);
    virtual int OnHelperKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OverShoot() {}

    // The multiple of step that a step up (or down) from position lands on.
    static float StepUp(float position, float step);
    static float StepDown(float position, float step);

protected:
    // Takes the range a control record stores: an end that is not a number counts as 0 and
    // an infinite one as the largest float, so a damaged record still gives a finite range.
    void SetStoredRange(float minimum, float maximum);

    float m_fMin = 0;
    float m_fMax = 0;
    float m_fPosition = 0;
    float m_fLineMagnitude = 0;
    float m_fPageMagnitude = 0;
};
