/*
 * Keeps the message-box functions in one static record that the registering library overwrites,
 * and forwards each call to it. While a slot is empty the call answers 0. Also formats message
 * text into a fixed buffer of kMessageUnits units.
 */
#include "WYNMessageBoxHook.h"

#include "WideCLib.h"

#include <vector>

namespace {
WYNMessageBoxFunctions& Functions()
{
    static WYNMessageBoxFunctions functions;
    return functions;
}
}  // namespace

void WYNSetMessageBoxFunctions(const WYNMessageBoxFunctions& functions) { Functions() = functions; }

int WYNShowMessageBox(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int helpId)
{
    return Functions().box ? Functions().box(parent, text, caption, flags, helpId) : 0;
}

int WYNShowMessageBoxCheck(const char* key, WYNWnd* parent, const WCHAR* text, const WCHAR* caption,
                           const WCHAR* checkText, UINT flags, int helpId, int answer)
{
    return Functions().check ? Functions().check(key, parent, text, caption, checkText, flags, helpId, answer) : 0;
}

WYNString WYNFormatMessageText(const WCHAR* format, const WCHAR* first, const WCHAR* second)
{
    // The buffer is zero-filled, so the last unit stays a terminator when the output is cut.
    std::vector<WCHAR> buffer(kMessageUnits, 0);
    const int length = wyn_snwprintf(buffer.data(), buffer.size(), format ? format : u"", first ? first : u"",
                                     second ? second : u"");
    // A negative length, or one of kMessageUnits - 1 or more, means the text may have been cut.
    // The last kept unit is then at kMessageUnits - 2, index 4998.
    if (length >= kMessageUnits - 1 || length < 0) {
        // Cut: a high surrogate left without its low half would start a broken character.
        WCHAR& last = buffer[kMessageUnits - 2];
        if (last >= 0xD800 && last <= 0xDBFF)
            last = 0;
    }
    return WYNString(buffer.data());
}
