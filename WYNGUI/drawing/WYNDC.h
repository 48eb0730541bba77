// Holder of the QuickDraw port of a window's top-level platform window, handed to the
// dialog's blit.
#pragma once

#include "QuickDraw.h"

class WYNDC {
public:
    explicit WYNDC(GrafPtr port = nullptr) : m_port(port) {}
    virtual ~WYNDC() = default;
    virtual GrafPtr GetDC() const { return m_port; }

protected:
    GrafPtr m_port;
};
