// A clipboard format: a flavour of the system scrap (public formats) or a tag of data that
// never leaves the program (private formats). Formats are long-lived objects, usually
// statics; clipboards point to them.
#pragma once

#include "Scrap.h"
#include "WYNTypes.h"

#include <cstdint>

class WYNClipboardFormat {
public:
    // Valid when the name is not empty. The flavour is the name's UTF-8 form cut to 3
    // bytes (whole characters only) and a zero byte: "WYNc" gives "WYN" and 0.
    WYNClipboardFormat(LPCWSTR name, bool isPrivate);

    bool IsValid() const { return m_valid != 0; }
    bool IsPrivate() const { return m_private != 0; }
    ScrapFlavorType GetFlavor() const;
    const BYTE* GetFlavorBytes() const { return m_flavor; }

    // The scrap the last clipboard opened on this format found current.
    ScrapRef GetScrap() const { return m_scrap; }
    void SetScrap(ScrapRef scrap) { m_scrap = scrap; }

protected:
    // A public format on a four-character system flavour ("TEXT").
    explicit WYNClipboardFormat(const char (&flavor)[5]);

private:
    int32_t m_valid = 0;
    int32_t m_private = 0;
    ScrapRef m_scrap = nullptr;
    BYTE m_flavor[4] = {0, 0, 0, 0};
};
