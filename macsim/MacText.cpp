#include "MacText.h"

#include <algorithm>
#include <cstring>

namespace macsim {

std::string FromPascal(ConstStr255Param text)
{
    if (!text)
        return {};
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void ToPascal(const std::string& text, Str255 out)
{
    size_t n = std::min<size_t>(text.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

}  // namespace macsim
