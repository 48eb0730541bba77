#include "FileSidecar.h"

namespace macsim {

bool IsSidecarName(std::string_view) { return false; }

SidecarInfo ReadSidecar(const std::string&) { return SidecarInfo(); }

int MoveSidecar(const std::string&, const std::string&) { return 0; }

int DeleteSidecar(const std::string&) { return 0; }

}  // namespace macsim
