// The login items of the simulated Mac: the applications the "loginwindow" preferences
// list under "AutoLaunchedApplicationDictionary", each with its "Path" and "Hide". They
// are kept per preferences user in a text file under the simulated root:
//   /Users/NAME/Library/Preferences/loginwindow.prefs  (the current user)
//   /Library/Preferences/loginwindow.prefs             (any user)
//
// File layout (UTF-8, lines ended by LF): the line "AutoLaunchedApplicationDictionary",
// then one line per item: "Hide=0" or "Hide=1", a tab, "Path=" and the path with '%', CR
// and LF written as "%25", "%0D" and "%0A". Lines that do not have this form are skipped.
#pragma once

#include <string>
#include <vector>

// Whose preferences.
typedef int PreferencesUser;
enum : PreferencesUser { kCFPreferencesCurrentUser = 1, kCFPreferencesAnyUser = 2 };

namespace macsim {

struct LoginItem {
    std::string path;  // UTF-8
    bool hide = false;
};

// The simulated path of the user's preferences file; empty for an unknown user.
std::string LoginItemsPath(PreferencesUser user);

// The user's items (none when there is no file yet); false for an unknown user or a file
// that exists but cannot be read.
bool ReadLoginItems(PreferencesUser user, std::vector<LoginItem>& items);
// Replaces the user's items and makes them durable (written under a temporary name and
// renamed into place); false when that failed, the old list then stays.
bool WriteLoginItems(PreferencesUser user, const std::vector<LoginItem>& items);

}  // namespace macsim
