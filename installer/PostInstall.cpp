// What runs around the copy: the product's shell command, the login item, and the
// programs of the folders marked to run after the install.
#include "WYNInstallApp.h"

#include "ChildRun.h"
#include "Files.h"
#include "InstallDesktop.h"
#include "InstallerGlobals.h"
#include "MacsimRoot.h"
#include "Posix.h"
#include "RunFolders.h"
#include "SafePath.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

enum : size_t { kMaxCommand = 2000 };

// The placeholders the product's command may hold, and the environment variables that
// carry their values to the shell.
struct Placeholder {
    const char* text;
    const char* variable;
};
const Placeholder kPlaceholders[] = {{"<INSTALLSRC>", "WYN_INSTALLSRC"},
                                     {"<INSTALLDST>", "WYN_INSTALLDST"}};

// The path as the shell on this host sees it (slashes, mapped into the simulated root).
std::string ShellPath(const WYNString& path)
{
    std::string text = path.ToString();
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string host;
    return !text.empty() && text[0] == '/' && macsim::HostPath(text, host) ? host : text;
}

// The command with each placeholder turned into a reference to its variable. The shell
// never reads a value as command text: ":q" keeps it one word, with its blanks, line
// breaks and wildcards as they are, bare or inside double quotes. Single quotes do not
// expand variables, so there the reference closes and reopens them.
std::string ReferToValues(const std::string& command)
{
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < command.size();) {
        const Placeholder* found = nullptr;
        for (const Placeholder& p : kPlaceholders) {
            if (command.compare(i, std::strlen(p.text), p.text) == 0)
                found = &p;
        }
        if (found) {
            const std::string reference = std::string("${") + found->variable + ":q}";
            out += quote == '\'' ? "'" + reference + "'" : reference;
            i += std::strlen(found->text);
            continue;
        }
        const char c = command[i++];
        out += c;
        if (c == '\\' && !quote && i < command.size())
            out += command[i++];
        else if ((c == '\'' || c == '"') && (!quote || quote == c))
            quote = quote ? 0 : c;
    }
    return out;
}

// This process's environment with the placeholders' values in their variables.
std::vector<std::string> ScriptEnvironment(const WYNString& source, const WYNString& destination)
{
    const std::string values[] = {ShellPath(source), ShellPath(destination)};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const bool ours = std::any_of(std::begin(kPlaceholders), std::end(kPlaceholders), [&](const Placeholder& p) {
            return text.rfind(std::string(p.variable) + "=", 0) == 0;
        });
        if (!ours)
            environment.push_back(text);
    }
    for (size_t i = 0; i < std::size(kPlaceholders); ++i)
        environment.push_back(std::string(kPlaceholders[i].variable) + "=" + values[i]);
    return environment;
}

bool EndsWithNoCase(const std::string& name, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Runs the script with the shell by its full path, in the simulated root as a program
// started from the desktop would be, with the environment given: true with its wait status.
bool RunScript(const std::string& hostScript, const std::vector<std::string>& environment, int& waitStatus)
{
    std::string root;
    return macsim::HostPath("/", root) &&
           macsim::ChildRun::Run("/bin/tcsh", {"tcsh", hostScript}, environment, root, &waitStatus);
}

// Why a command that did not succeed failed.
WYNString CommandFailure(bool ran, int waitStatus)
{
    if (ran && WIFSTOPPED(waitStatus)) {
        const char* name = sigabbrev_np(WSTOPSIG(waitStatus));
        return WYNString(u"The install command failed: it was stopped by SIG") + WYNString(name ? name : "?") +
               u", and was ended.";
    }
    const int status = !ran ? -1 : WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    return StringFormat(u"The install command failed (status %d).", status);
}

}  // namespace

bool WYNInstallApp::ExecuteCommand(WYNString* error)
{
    auto fail = [error](const WYNString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (config.shellCommand.IsEmpty())
        return true;
    const std::string command = ReferToValues(config.shellCommand.c_str());
    if (command.size() > kMaxCommand)
        return fail(u"The install command was not run: it is longer than 2000 bytes.");

    // A private folder of this run holds the script, so nobody else can swap it.
    std::string temp = strTempPath.ToString();
    if (!temp.empty() && temp.back() != '/')
        temp += "/";
    const std::string folder = MakeRunFolder(temp, "WYNScript", false);
    if (folder.empty())
        return fail(u"The install command was not run: its script could not be written.");
    const std::string script = folder + "/script.sh";
    const int fd = macsim::open(script.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string text = command + "\n";
    bool written = fd >= 0 && macsim::write(fd, text.data(), text.size()) == ssize_t(text.size());
    written = fd >= 0 && macsim::close(fd) == 0 && written;
    std::string hostScript;
    int waitStatus = 0;
    const bool ran = written && macsim::HostPath(script, hostScript) &&
                     RunScript(hostScript, ScriptEnvironment(strInstallSrc, strDestination), waitStatus);
    macsim::unlink(script.c_str());
    macsim::rmdir(folder.c_str());
    if (!written)
        return fail(u"The install command was not run: its script could not be written.");
    if (!ran || !WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) != 0)
        return fail(CommandFailure(ran, waitStatus));
    return true;
}

int WYNInstallApp::CreateStartupShortCut()
{
    std::string path = (strDestination + u"/" + strExeName + u".app").ToString();
    std::replace(path.begin(), path.end(), '\\', '/');
    return AddLoginItemWithPropertiesToUser(kCFPreferencesCurrentUser, path.c_str(), 1);
}

void WYNInstallApp::LaunchOtherExes()
{
    // The log is written and the archive closed before other programs start; the
    // temporary files stay until they have ended, since a folder may live there. The
    // framework's "Temp" beside the bundle is no folder of this run's alone: it goes now.
    BeforeQuit(false);
    RemoveTempFolder();
    // The install is over, with nothing left to undo and nothing more to change outside
    // this run's own folders: a program run now may be the product's next installer, which
    // takes the lock for itself.
    UnlockInstall();
    std::vector<FSRef> items;
    for (const RunAfterFolder& entry : aRunAfter) {
        WYNString folder = entry.target;
        if (!entry.folder->inArchive && !JoinUnder(strInstallSrc, entry.folder->sourceSubPath, folder))
            continue;
        const std::string path = folder.ToString();
        DIR* dir = path.empty() ? nullptr : macsim::opendir(path.c_str());
        if (!dir)
            continue;
        std::vector<std::string> names;
        while (const dirent* found = macsim::readdir(dir)) {
            if (std::strcmp(found->d_name, ".") != 0 && std::strcmp(found->d_name, "..") != 0)
                names.emplace_back(found->d_name);
        }
        macsim::closedir(dir);
        std::sort(names.begin(), names.end());

        for (const std::string& name : names) {
            const std::string full = path + "/" + name;
            if (EndsWithNoCase(name, ".app")) {
                PROCESS_INFORMATION info{};
                if (WYNCreateProcess(WYNString(full.c_str()), &info))
                    WYNWaitForExit(&info);
                continue;
            }
            FSRef ref;
            Boolean isFolder = false;
            if (FSPathMakeRef(reinterpret_cast<const UInt8*>(full.c_str()), &ref, &isFolder) != noErr)
                continue;
            FSCatalogInfo info{};
            const bool application =
                FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) == noErr &&
                std::memcmp(info.finderInfo, "APPL", 4) == 0;
            if ((!isFolder && EndsWithNoCase(name, ".sit")) || application)
                items.push_back(ref);
        }
    }
    if (!items.empty())
        FinderLaunch(int(items.size()), items.data());
    RemoveTemporaryFiles();
}
