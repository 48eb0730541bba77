// A registry script file as config.ini carries it: key lines "[KEY PATH]" followed by
// WINREG (a Windows key) and DONTUNINSTALL (kept at uninstall), each followed by its
// value lines NAME TYPE VALUE (type 1 a text, any other type a number), up to an optional
// "[ENDREGBASE]". Value lines are split as the description's lines are, so quoted names
// and texts may hold blanks. Placeholders such as <INSTALLDST> are plain text here; the
// installer replaces them when it writes the keys.
#pragma once

#include "ProductWriter.h"

#include <string>
#include <vector>

namespace wynpack {

// Appends the script's keys; false with "line N: ..." of the script.
bool ParseRegistryScript(const std::string& text, std::vector<ProductRegistryKey>& keys, std::string& error);

}  // namespace wynpack
