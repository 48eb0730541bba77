// The decompiler: any of the six files of a resource set back in the source form. The
// dialog, menu, accelerator and string files come back as statements that compile to the
// same bytes; pictures and fonts, whose sources are PNG and TrueType files, come back as
// comments describing each record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wynrc {

// The kind of file is taken from the name's extension. False with a message naming the
// record at fault when the file is damaged; nothing is printed then.
bool DumpResourceFile(const std::string& path, std::string& source, std::string& error);
bool DumpResourceBytes(const std::string& extension, const std::vector<uint8_t>& bytes, std::string& source,
                       std::string& error);

}  // namespace wynrc
