// The skin pictures each control kind draws, so that a dialog compiled with its picture
// set can be checked for controls that would paint bare: buttons without faces, check
// boxes and radio buttons without marks, list lines that cannot be ticked.
#pragma once

#include "DialogResourceFile.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wynrc {

// The pictures a control of `kind` draws whatever its record says; empty for a kind that
// draws none (or only pictures its record names).
const std::vector<uint32_t>& SkinPictures(uint32_t kind);

// One line per control and picture it needs that `pictures` lacks, naming the dialog, the
// control and the picture id; controls inside groups and tabs included.
std::vector<std::string> MissingDialogPictures(const std::map<uint32_t, DialogRecord>& dialogs,
                                               const std::set<uint32_t>& pictures);

}  // namespace wynrc
