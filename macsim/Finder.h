// The Finder of the simulated Mac, as far as programs talk to it: it receives requests to
// open items (the open-documents event a program sends it) and keeps them, in order, for
// whoever looks (a test, the demo's log). Opening the items on a desktop is not simulated.
#pragma once

#include "Files.h"

#include <string>
#include <vector>

namespace macsim {

// One open-documents request: the simulated paths of its items, in order. paramErr for an
// empty request.
OSErr FinderOpenItems(const std::vector<std::string>& macPaths);

// Every request received so far, oldest first; and forgetting them (for tests).
std::vector<std::vector<std::string>> FinderOpenRequests();
void FinderClearOpenRequests();

}  // namespace macsim
