// Writes a configuration (LoadFileParams) as the config.ini the installer reads: format
// version 2.01, every text quoted, every optional value present, all 37 options. Texts the
// reader could not give back as they are (a double quote, a line end outside the fields
// that escape it, a text longer than its field, a line of 4000 bytes or more) are refused
// with a message naming the field.
#pragma once

#include "LoadFileParams.h"

#include <string>

namespace wynpack {

bool WriteConfigIni(const LoadFileParams& params, std::string& out, std::string& error);

}  // namespace wynpack
