// The port holder built around a window's paint.
#pragma once

#include "WYNDC.h"

class WYNPaintDC : public WYNDC {
public:
    explicit WYNPaintDC(GrafPtr port = nullptr) : WYNDC(port) {}
};
