// The public text format: UTF-8 text under the scrap flavour "TEXT".
#pragma once

#include "WYNClipboardFormat.h"

class WYNTextClipboardFormat : public WYNClipboardFormat {
public:
    WYNTextClipboardFormat() : WYNClipboardFormat("TEXT") {}
};
