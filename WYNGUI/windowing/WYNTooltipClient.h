// What owns the tooltip shown at the moment; told when the tooltip leaves it.
#pragma once

class WYNTooltipClient {
public:
    virtual void NotifyCloseTooltip() = 0;

protected:
    ~WYNTooltipClient() = default;
};
