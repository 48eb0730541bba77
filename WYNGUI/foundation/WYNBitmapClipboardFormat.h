// The public grey-scale bitmap format, under the scrap flavour "BmpC".
#pragma once

#include "WYNClipboardFormat.h"

class WYNBitmapClipboardFormat : public WYNClipboardFormat {
public:
    WYNBitmapClipboardFormat() : WYNClipboardFormat("BmpC") {}
};
