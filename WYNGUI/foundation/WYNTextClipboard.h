// Text on the system clipboard, as UTF-8 bytes without a terminator under "TEXT".
#pragma once

#include "WYNClipboard.h"
#include "WYNString.h"
#include "WYNTextClipboardFormat.h"

#include <string>

class WYNTextClipboard : public WYNClipboard {
public:
    static WYNTextClipboardFormat cfText;

    WYNTextClipboard();

    // False when the text could not be stored; the clipboard closes on success.
    bool SetText(LPCWSTR text);
    // Empty when the clipboard holds no text.
    WYNString GetText();
    // At most capacity - 1 units and a terminator; false when no text is there.
    bool GetText(WCHAR* buffer, int capacity);

private:
    // The stored bytes, cut at a zero byte; false when no text is there.
    bool GetBytes(std::string& bytes);
};
