// The name of the user running the program, as the system's user settings give it.
// MACSIM_USER_NAME, when set, stands for the full name (so a test, and a program it runs,
// sees a name of its choosing); else the password database's full name (the first field of
// its comment) or, when that is empty, the login name.
#pragma once

#include "CFObjects.h"

// The full name, or with useShortName the login name (the one the home folder is named
// after); a new string to CFRelease, or null when the system knows no name.
CFStringRef CSCopyUserName(Boolean useShortName);
