/*
 * Answers the user's short (login) name, or a full name. MACSIM_USER_NAME overrides the full name;
 * otherwise the full name is the GECOS field up to its first comma, and the login name is used
 * when that is empty.
 */
#include "UserName.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// The login name and full name of the password database; false when it has no entry.
bool PasswordNames(std::string& login, std::string& full)
{
    // A fixed 4096-byte buffer: an entry too big for it makes getpwuid_r fail, which reads as no
    // entry.
    std::vector<char> buffer(4096);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    login = found->pw_name ? found->pw_name : "";
    full = found->pw_gecos ? found->pw_gecos : "";
    full = full.substr(0, full.find(','));
    return true;
}

}  // namespace

CFStringRef CSCopyUserName(Boolean useShortName)
{
    std::string login, full;
    bool known = PasswordNames(login, full);
    const char* chosen = std::getenv("MACSIM_USER_NAME");
    if (!useShortName && chosen)
        full = chosen;
    else if (!known)
        return nullptr;
    std::string name = useShortName || full.empty() ? login : full;
    if (name.empty())
        return nullptr;
    return CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
}
