// Pascal strings for macsim's own use; UTF-8 and UTF-16 live in MacUnicode.h.
#pragma once

#include "Alerts.h"

#include "MacUnicode.h"

#include <string>

namespace macsim {

// The bytes of a Pascal string (empty for null).
std::string FromPascal(ConstStr255Param text);
// At most 255 bytes of text as a Pascal string.
void ToPascal(const std::string& text, Str255 out);

}  // namespace macsim
