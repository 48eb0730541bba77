// The user-interface calls of the GDI emulation: the system alert and the cursor.
#include "WYNGdi.h"

#include "TextEncoding.h"

#include <cstring>

namespace {

// A Pascal string of at most 255 bytes of the text's UTF-8 form.
void ToPascal(LPCWSTR text, Str255 out)
{
    char bytes[256] = {};
    if (text) UnicodeToSBCS(text, bytes, sizeof bytes);
    const size_t length = std::strlen(bytes);
    out[0] = UInt8(length);
    std::memcpy(out + 1, bytes, length);
}

}  // namespace

int MessageBox(void*, LPCWSTR text, LPCWSTR caption, UINT)
{
    Str255 message, explanation;
    ToPascal(caption, message);
    ToPascal(text, explanation);
    SInt16 hit = kAlertStdAlertOKButton;
    StandardAlert(kAlertStopAlert, message, explanation, nullptr, &hit);
    return hit;
}

BOOL ClipCursor(const WYNRect*)
{
    return TRUE;
}
