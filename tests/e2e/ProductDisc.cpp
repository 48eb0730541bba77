/*
 * Builds a simulated product disc and runs the installer against it for the end-to-end tests.
 * LayProductDisc writes the payload under /Build, turns a generated product description into
 * packed files through wynpack, and lays those, the installer and a mount table into the simulated
 * root. RunInstaller then forks the program with the simulator's environment, a script file and a
 * journal file. It reads the program's output until the pipe closes or the time runs out,
 * optionally signalling it when a condition holds, and gathers its status, error text and journal
 * lines. The remaining helpers read results back: dialog texts, files below a folder, the
 * uninstall log, free room on the startup volume, and the installed files compared with the
 * payload.
 */
#include "ProductDisc.h"

#include "HostProcesses.h"
#include "MacsimRoot.h"
#include "MountTable.h"
#include "ProductWriter.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace wyne2e {
namespace {

// Bytes no text tool would keep intact: every byte value, CR LF pairs, a NUL run.
std::string BinaryBytes(int seed)
{
    // 1024 bytes in all: because 7 is odd, i*7 mod 256 meets each byte value once every 256 steps,
    // so each value appears four times. With seed 1 the bytes start 1, 8, 15. The four CR LF bytes
    // and 16 NULs make 1044 bytes.
    std::string bytes;
    for (int i = 0; i < 1024; ++i)
        bytes += char((i * 7 + seed) & 0xFF);
    return bytes + "\r\n\r\n" + std::string(16, '\0');
}

// The registry script: the user's name and company, the destination and the language, and
// a key the uninstaller keeps.
const char kRegistryScript[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn Tests\\<LONGAPPNAME>]\n"
    "\"Name\" 1 \"<USERNAME>\"\n"
    "\"Company\" 1 \"<COMPANY>\"\n"
    "\"Destination\" 1 \"<INSTALLDST>\"\n"
    "\"Language\" 1 \"<LANGUAGE>\"\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn Tests\\Shared] DONTUNINSTALL\n"
    "\"Products\" 4 1\n";

// Option 35: the placeholders it is given, appended to a log on the disc.
const char kShellCommand[] = "echo \"src=<INSTALLSRC> dst=<INSTALLDST>\" >> \"<INSTALLSRC>/command.log\"";

// The folder lines keep a fixed order because groups name folders by position, as the trailing
// index comments show. Docs is appended after every other folder, yet listed first in the Base
// group.
std::string Description(const ProductShape& shape)
{
    std::string d =
        "product base=archive name=\"E2E Product 1.0\" exe=\"E2E App\" version=1.0 folder=\"E2E Product\"\n"
        "licence License.txt\n"
        "languages English,French\n";
    if (shape.secondDisc)
        d += "disc 1 name=CD1\ndisc 2 name=CD2\n";
    d += "folder MacOnly payload=payload/MacOnly dest=MacOnly platform=mac\n"        // 0
         "folder Shared payload=payload/Shared dest=Shared platform=both\n"          // 1
         "folder PcOnly payload=payload/PcOnly dest=PcOnly platform=pc\n"            // 2
         "copyfolder FromDisc source=FromDisc dest=FromDisc\n"                       // 3
         "folder Application payload=payload/Application dest=\"\"\n"                // 4
         "folder Extras payload=payload/Extras dest=Extras\n"                        // 5
         "folder Billboards payload=payload/Billboards dest=Resources\n";            // 6
    if (shape.secondDisc)
        d += "copyfolder Second source=Second dest=Second disc=2\n";                 // 7
    if (shape.documentsFolder)
        d += "folder Docs payload=payload/Docs dest=Docs area=documents\n";         // 7 or 8
    // With both a second disc and a Docs folder, the Base line reads "folders=8,0,1,2,3,4,7". With
    // neither, it reads "folders=0,1,2,3,4".
    const std::string docs = shape.documentsFolder ? (shape.secondDisc ? "8," : "7,") : "";
    d += "group Base folders=" + docs + "0,1,2,3,4" + (shape.secondDisc ? ",7" : "") + "\n" +
         "group Extras folders=5 selected=no\n"
         "group BillBoards folders=6\n"
         "setup Typical groups=0\n"
         "setup Custom groups=0,1\n"
         "uninstallextra \"E2E App.log\"\n"
         "registry registry.txt\n"
         "option 20 \"E2E Product\"\n"
         "option 26 no\n"
         "option 27 no\n"
         "option 4 yes\n"   // the last page offers to open the application
         "option 8 yes\n"   // and a login item
         "option 35 file=shell-command.txt\n";
    if (!shape.userInfoPage)
        d += "option 9 no\n";
    // moreOptions goes after all the default options, so whatever it holds follows them in the
    // description.
    return d + shape.moreOptions;
}

// A product of a case's own files alone: a folder each, all in the base group, the one in
// the user's Documents first, as the usual product has it.
std::string OnlyFilesDescription(const ProductShape& shape)
{
    // Folders are kept once each, in first-seen order, except Docs, which is put in front. Files
    // in Shared, Docs and then Shared again give the folders Docs and Shared and the group "0,1".
    std::vector<std::string> folders;
    for (const PayloadFile& f : shape.onlyFiles)
        if (std::find(folders.begin(), folders.end(), f.folder) == folders.end())
            folders.insert(f.folder == "Docs" ? folders.begin() : folders.end(), f.folder);
    std::string d =
        "product base=archive name=\"E2E Product 1.0\" exe=\"E2E App\" version=1.0 folder=\"E2E Product\"\n"
        "licence License.txt\n"
        "languages English,French\n";
    std::string group = "group Base folders=";
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string& name = folders[i];
        // FromDisc is copied from the disc rather than unpacked from a payload, and Application
        // installs at the destination itself.
        if (name == "FromDisc")
            d += "copyfolder FromDisc source=FromDisc dest=FromDisc\n";
        else
            d += "folder " + name + " payload=payload/" + name +
                 (name == "Docs"          ? " dest=Docs area=documents\n"
                  : name == "Application" ? " dest=\"\"\n"
                                          : " dest=" + name + "\n");
        // Every listed folder joins the one group by its position in the vector, so a Typical or
        // Custom install takes them all.
        group += (i ? "," : "") + std::to_string(i);
    }
    d += group + "\n" +
         "setup Typical groups=0\n"
         "setup Custom groups=0\n"
         "registry registry.txt\n"
         "option 20 \"E2E Product\"\n"
         "option 26 no\n"
         "option 27 no\n"
         "option 35 file=shell-command.txt\n";
    if (!shape.userInfoPage)
        d += "option 9 no\n";
    return d + shape.moreOptions;
}

std::string RegistryScript(const ProductShape& shape)
{
    std::string script = kRegistryScript;
    // The payload key goes directly after the Language line, inside the product's own key and
    // ahead of the Shared key.
    if (!shape.payloadKey.empty()) {
        const std::string after = "\"Language\" 1 \"<LANGUAGE>\"\n";
        script.insert(script.find(after) + after.size(), "\"Payload\" 1 \"" + shape.payloadKey + "\"\n");
    }
    return script;
}

// The source is a host path and the destination a simulated path. Existing files are overwritten,
// so laying a disc over an earlier one replaces them.
void CopyTree(const std::string& hostFrom, const std::string& macTo)
{
    fs::create_directories(HostPath(macTo));
    fs::copy(hostFrom, HostPath(macTo), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Splits a journal line at its tabs and undoes its escapes.
std::vector<std::string> JournalFields(const std::string& line)
{
    // Starts with one empty field, so a line without tabs gives one field. A backslash followed by
    // t or n becomes a tab or newline, and any other escaped character stands as itself, so two
    // backslashes give one. A backslash at the very end is kept literally.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            fields.emplace_back();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            const char c = line[++i];
            fields.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

}  // namespace

// Built once and shared. Each entry holds the folder's name, the path below the destination and
// the exact bytes. Expected and LayProductDisc both read this list.
const std::vector<PayloadFile>& Payload()
{
    static const std::vector<PayloadFile> files = {
        {"MacOnly", "MacOnly/Mac notes.txt", "Only the Mac gets this.\n"},
        {"MacOnly", "MacOnly/Data/table.bin", BinaryBytes(1)},
        {"Shared", "Shared/Both.txt", "Both platforms share this.\r\n"},
        {"Shared", "Shared/Deep/Deeper/shape.dat", BinaryBytes(2)},
        {"PcOnly", "PcOnly/Windows.txt", "Never on a Mac.\n"},
        {"FromDisc", "FromDisc/From the disc.txt", "Copied from the disc, not unpacked.\n"},
        {"FromDisc", "FromDisc/picture.bin", BinaryBytes(3)},
        {"Application", "Read Me.txt", "Read me first.\n"},
        {"Extras", "Extras/Extra tips.txt", "Extras only when ticked.\n"},
        {"Second", "Second/On disc two.txt", "This one comes from the second disc.\n"},
    };
    return files;
}

// Returns false with error set if parsing or packing fails. Payload files written before that
// point stay in place.
bool LayProductDisc(const ProductShape& shape, std::string& archiveBytes, std::string& error)
{
    // The payload: the files above, the sample's program as the product's application
    // bundle, and the sample's pictures as the billboard folder.
    const std::string build = "/Build";
    const bool onlyFiles = !shape.onlyFiles.empty();
    // A case's own files replace the standard payload entirely.
    for (const PayloadFile& f : onlyFiles ? shape.onlyFiles : Payload()) {
        // Every folder except Application loses the path's first component under its payload
        // folder. "Shared/Deep/Deeper/shape.dat" goes to
        // /Build/payload/Shared/Deep/Deeper/shape.dat, while "Read Me.txt" goes to
        // /Build/payload/Application/Read Me.txt.
        if (f.folder == "FromDisc")
            WriteFile(std::string(Places::kDisc) + "/" + f.path, f.bytes);
        else if (f.folder == "Second")
            WriteFile(std::string(Places::kSecondDiscShelf) + "/" + f.path, f.bytes);
        else  // the application's folder installs at the destination itself, the others in their own
            WriteFile(build + "/payload/" + f.folder + "/" +
                          (f.folder == "Application" ? f.path : f.path.substr(f.path.find('/') + 1)),
                      f.bytes);
    }
    // Named to come last in its folder: the folder's small files are in place, an earlier
    // install's replaced, while it is still being written.
    if (shape.bulkBytes)
        WriteFile(build + "/payload/MacOnly/Zz bulk.bin", std::string(shape.bulkBytes, 'b'));
    // Written whether or not onlyFiles is set, since the description adds a Docs folder whenever
    // documentsFolder is true.
    if (shape.documentsFolder)
        WriteFile(build + "/payload/Docs/Doc notes.txt", "In the user's Documents.\n");
    // Only the standard product gets the application bundle and the billboards. Expected always
    // includes the bundle's program.
    if (!onlyFiles) {
        wyntest::LayHostFile(std::string(WYN_SAMPLE) + "/sample_app",
                             build + "/payload/Application/E2E App.app/Contents/MacOS/E2E App");
        CopyTree(std::string(WYN_SAMPLE) + "/product/payload/Billboards", build + "/payload/Billboards");
    }
    WriteFile(build + "/registry.txt", RegistryScript(shape));
    WriteFile(build + "/shell-command.txt", shape.shellCommand.empty() ? kShellCommand : shape.shellCommand);

    wynpack::ProductDescription description;
    wynpack::ProductFiles product;
    if (!wynpack::ParseProductDescription(onlyFiles ? OnlyFilesDescription(shape) : Description(shape),
                                          HostPath(build), description, error))
        return false;
    // wynpack writes only the setup types the installer knows; another name is set after
    // parsing, as a product packed by other means could hold it.
    description.setupTypes[0].name = shape.typicalSetup;
    // On success, product maps each packed file's name to its bytes.
    if (!wynpack::BuildProduct(description, product, error))
        return false;
    // The archive is returned to the caller whether or not it is also written onto the disc below.
    archiveBytes = product["archive.zwyn"];

    // The disc: the installer bundle around its data folder, the sample's languages with
    // their licence, the product's files.
    const std::string data = Places::kData;
    // The installer and languages are laid after packing, so a failed build leaves the disc
    // without them.
    wyntest::LayHostFile(WYN_INSTALLER, Places::kProgram);
    CopyTree(std::string(WYN_SAMPLE) + "/Setup files/Languages", data + "/Languages");
    // Every packed file goes into the data folder, except the archive, which is written only when
    // archiveOnDisc is set.
    for (const auto& [name, bytes] : product)
        if (name != "archive.zwyn" || shape.archiveOnDisc)
            WriteFile(data + "/" + name, bytes);
    if (!shape.archiveUrl.empty())
        WriteFile(data + "/archiveurl.ini", shape.archiveUrl + "\n");
    if (shape.tarvik)
        wyntest::LayHostFile(WYN_TARVIK, data + "/Tarvik.wyn/Contents/MacOS/Tarvik");
    if (shape.bundleBytes)
        WriteFile(std::string(Places::kBundle) + "/Contents/Resources/Filler.bin", std::string(shape.bundleBytes, 'f'));
    // The startup volume is fixed and the disc removable. Tests that count room in blocks rewrite
    // this file with a block-size column after the disc is laid.
    WriteFile("/.macsim-mounts", std::string("/dev/disk0\t/\tfixed\n/dev/disk1\t") + Places::kDisc + "\tremovable\n");
    return true;
}

// Waits up to 60 seconds for the titled window and records its text in the journal, where
// TextsRead finds it as a window-text line. It then presses the key and waits for the window to
// close.
std::string ReadAndAnswer(const std::string& title, const std::string& key)
{
    return "wait-window \"" + title + "\" 60\nread-text \"" + title + "\"\nkey " + key + "\nwait-gone \"" + title +
           "\" 60\n";
}

// Keeps only journal records of exactly three fields that start with window-text, in journal
// order, and returns the third field of each.
std::vector<std::string> TextsRead(const ProgramRun& run)
{
    std::vector<std::string> texts;
    for (const auto& fields : run.journal)
        if (fields.size() == 3 && fields[0] == "window-text")
            texts.push_back(fields[2]);
    return texts;
}

ProgramRun RunInstaller(const std::string& script, const std::string& shots, int seconds,
                        const std::string& macProgram, RootNamed rootNamed,
                        const std::map<std::string, std::string>& settings, const SignalWhen& signal,
                        const std::string& files)
{
    ProgramRun run;
    // The files prefix names the script, journal and error files. The program receives their host
    // paths, while the script is written through the simulated path.
    const std::string errors = HostPath(files + "-errors.txt");
    const std::string scriptFile = HostPath(files + "-script.txt");
    const std::string journal = HostPath(files + "-journal.txt");
    WriteFile(files + "-script.txt", script);
    if (!shots.empty())
        fs::create_directories(shots);
    // Standard output is a pipe: it ends once every process holding it has ended, the
    // program and whatever it started (a copy of itself relaunched from the temporary
    // folder, the product's application).
    int out[2];
    // If a pipe cannot be made, run is returned without starting anything.
    if (pipe(out) != 0)
        return run;
    // Standard input is a pipe nobody writes to, as a terminal nobody types at: whatever of
    // the run reads it waits, and never reads the test's own input.
    int in[2];
    // O_CLOEXEC closes the originals at exec, leaving only the dup2 copy as standard input. The
    // parent holds the write end open until the run ends, so a read blocks instead of seeing end
    // of file.
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    // Blocked before the fork, so no signal finds the child between fork and exec.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int stop : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, stop);
    // The parent restores its own mask right after fork. The child keeps the three signals
    // blocked, and exec preserves the mask.
    if (signal.held)
        sigprocmask(SIG_BLOCK, &stops, &before);
    const pid_t child = fork();
    if (child != 0 && signal.held)
        sigprocmask(SIG_SETMASK, &before, nullptr);
    if (child == 0) {
        setenv("MACSIM_LANGUAGE", "en_US", 1);
        setenv("MACSIM_DISPLAY", "headless", 1);
        setenv("MACSIM_SCRIPT", scriptFile.c_str(), 1);
        setenv("MACSIM_JOURNAL", journal.c_str(), 1);
        if (shots.empty())
            unsetenv("MACSIM_SHOTS");
        else
            setenv("MACSIM_SHOTS", shots.c_str(), 1);
        // An empty value removes the variable, so a case can clear one inherited from the test's
        // environment.
        for (const auto& [name, value] : settings) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        close(out[0]);
        // A failed redirection or exec exits with 127. 126 is kept for a relative root that
        // resolves wrongly.
        if (dup2(in[0], STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 || !freopen(errors.c_str(), "w", stderr))
            _exit(127);
        // After dup2, standard output is the child's only write end, so end of file waits on it
        // and its descendants.
        close(out[1]);
        // A process group of its own, so a run that hangs is ended whole.
        setpgid(0, 0);
        const std::string program = HostPath(macProgram);
        // For a root at /tmp/x/root, the child changes to /tmp/x and sets MACSIM_ROOT to "root".
        // It then checks that the simulator resolves that back to the full root.
        if (rootNamed == RootNamed::Relative) {
            // Checked here, as the program will resolve it, before the program may write
            // through it: a root resolved anywhere else would receive the install.
            std::string root;
            macsim::NormalizeMacPath(wyntest::Root(), root);
            const fs::path absolute(root);
            if (chdir(absolute.parent_path().c_str()) != 0)
                _exit(127);
            setenv("MACSIM_ROOT", absolute.filename().c_str(), 1);
            if (macsim::Root() != root) {
                std::fprintf(stderr, "the relative root resolves to \"%s\", not the test's root\n",
                             macsim::Root().c_str());
                std::fflush(stderr);
                _exit(126);
            }
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its own write end so that end of file on out[0] depends only on the run's
    // processes.
    close(out[1]);
    close(in[0]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    run.finished = false;
    // With no condition, nothing is ever sent.
    bool signalled = !signal.condition, childEnded = false;
    int status = 0;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0)
            break;
        // The condition is checked each pass: about every 10 ms before it holds and every 200 ms
        // after. Signals go out in order 100 ms apart, to the whole group when toGroup is set.
        // then runs once, after them, even when no signals are listed.
        if (!signalled && child > 0 && signal.condition()) {
            signalled = true;
            for (size_t i = 0; i < signal.signals.size(); ++i) {
                if (i)
                    usleep(100 * 1000);
                kill(signal.toGroup ? -child : child, signal.signals[i]);
            }
            if (signal.then)
                signal.then();
        }
        // Reaped without blocking. kill with signal 0 on the negative pid succeeds while any
        // process of the group still lives.
        if (!childEnded && child > 0 && waitpid(child, &status, WNOHANG) == child) {
            childEnded = true;
            // The run's processes share the program's process group.
            run.outlived = kill(-child, 0) == 0;
        }
        pollfd p{out[0], POLLIN, 0};
        // The poll timeout never passes the deadline, so the loop ends within about 200 ms after
        // it.
        const int ready = poll(&p, 1, int(std::min<long long>(left.count(), signalled ? 200 : 10)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        // Only end of file counts as finished. A read error stops the loop with finished still
        // false.
        if (n <= 0) {
            run.finished = n == 0;
            break;
        }
        run.output.append(buffer, size_t(n));
    }
    close(out[0]);
    close(in[1]);
    // A run that hit the deadline or a read error has its whole process group killed before the
    // blocking wait.
    if (!run.finished && child > 0)
        kill(-child, SIGKILL);
    if (child > 0 && !childEnded)
        childEnded = waitpid(child, &status, 0) == child;
    // status is set only on a normal exit. A run ended by a signal keeps the default status in
    // run.
    if (childEnded && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.errors = ReadFile(files + "-errors.txt");
    // The journal is read only after the program has ended, so it holds every line written.
    std::istringstream lines(ReadFile(files + "-journal.txt"));
    for (std::string line; std::getline(lines, line);)
        run.journal.push_back(JournalFields(line));
    return run;
}

Outcome RunIn(const std::string& root, const std::string& script, unsigned long kill, bool count,
              const SignalWhen& stop)
{
    // Old journal and change-count files are removed so that nothing from an earlier run is read.
    fs::remove(HostPath("/run-journal.txt"));
    std::map<std::string, std::string> settings{{"MACSIM_ROOT", HostPath(root)}};
    // A kill value of 0 sets no kill point.
    if (kill)
        settings["MACSIM_KILL_AT_CHANGE"] = std::to_string(kill);
    const std::string counted = HostPath("/changes.txt");
    fs::remove(counted);
    if (count)
        settings["MACSIM_CHANGE_COUNT"] = counted;
    Outcome outcome;
    // The program is found in the root the run is given.
    outcome.run = RunInstaller(script, "", 120, Places::kProgram, RootNamed::Absolute, settings, stop);
    if (count)
        outcome.changes = std::strtoul(wyntest::ReadHostFile(counted).c_str(), nullptr, 10);
    return outcome;
}

void KillTheRunsProgramsByName()
{
    // Environment entries are NUL-separated, so the trailing NUL makes the root's value end there.
    // A root that is only a prefix of another's value then does not match.
    const std::string root = "MACSIM_ROOT=" + wyntest::Root() + '\0';
    for (const wyntest::HostProcess& process : wyntest::LiveProcesses()) {
        const std::string proc = "/proc/" + std::to_string(process.pid);
        if (wyntest::ReadHostFile(proc + "/comm") == "Setup\n" &&
            wyntest::ReadHostFile(proc + "/environ").find(root) != std::string::npos)
            kill(process.pid, SIGKILL);
    }
}

// Keys are paths relative to the folder and values are their bytes. A missing folder gives an
// empty map, and an iteration error ends the walk with what was gathered.
std::map<std::string, std::string> FilesBelow(const std::string& macFolder)
{
    std::map<std::string, std::string> files;
    const fs::path base = HostPath(macFolder);
    std::error_code ec;
    if (!fs::is_directory(base, ec))
        return files;
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names containing ".~side~" and anything that is not a regular file are left out.
        if (name.find(".~side~") != std::string::npos || !it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(it->path(), base).string()] = bytes.str();
    }
    return files;
}

// Reads the sections files, folders and regkeys, each a title and count line followed by that many
// lines, then an optional longappname line followed by the name. A missing section is skipped
// without moving on. For example, "files 2", a, b, "folders 0", "regkeys 1", k gives files {a,b},
// no folders and keys {k}. An unopenable log leaves present false and the sets empty.
UninstallLog ReadUninstallLog(const std::string& macFolder)
{
    UninstallLog log;
    std::ifstream in(HostPath(macFolder + "/.uninstallinfos.log"));
    log.present = bool(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    size_t at = 0;
    auto section = [&](const char* title, std::set<std::string>& into) {
        const std::string prefix = std::string(title) + " ";
        if (at >= lines.size() || lines[at].compare(0, prefix.size(), prefix) != 0)
            return;
        const size_t count = std::strtoul(lines[at].c_str() + prefix.size(), nullptr, 10);
        for (size_t i = 1; i <= count && at + i < lines.size(); ++i)
            into.insert(lines[at + i]);
        at += count + 1;
    };
    section("files", log.files);
    section("folders", log.folders);
    section("regkeys", log.keys);
    if (at + 1 < lines.size() && lines[at] == "longappname")
        log.name = lines[at + 1];
    return log;
}

// Counts through the simulator's statfs, so it reflects the room and block size the simulation
// sets. For example, 10 available blocks of 64 bytes give 640. EXPECT is used because the function
// must still return a value.
UInt64 RoomOnStartup()
{
    struct macsim::statfs info;
    EXPECT_EQ(0, macsim::statfs("/", &info));
    return info.f_bavail * info.f_bsize;
}

// The product's files an install of these folders has, below the destination, byte for
// byte, with the application bundle's program.
static std::map<std::string, std::string> Expected(std::initializer_list<const char*> folders)
{
    // Collects payload files of the named folders, keyed by path. The application program is
    // always added, since every standard install carries it.
    std::map<std::string, std::string> files;
    for (const PayloadFile& f : Payload())
        for (const char* folder : folders)
            if (f.folder == folder)
                files[f.path] = f.bytes;
    std::ifstream program(std::string(WYN_SAMPLE) + "/sample_app", std::ios::binary);
    std::ostringstream bytes;
    bytes << program.rdbuf();
    files["E2E App.app/Contents/MacOS/E2E App"] = bytes.str();
    return files;
}

// What the installed destination holds, without the billboards' pictures and the log.
static std::map<std::string, std::string> Installed(const std::string& destination)
{
    // Billboard pictures under Resources/ and the uninstall log are dropped, since the payload
    // list has neither.
    auto files = FilesBelow(destination);
    for (auto it = files.begin(); it != files.end();)
        it = it->first.rfind("Resources/", 0) == 0 || it->first == ".uninstallinfos.log" ? files.erase(it) : ++it;
    return files;
}

static std::string Names(const std::map<std::string, std::string>& files)
{
    // Names arrive sorted by the map, one per line, so a failed comparison shows both whole lists.
    std::string out;
    for (const auto& entry : files)
        out += entry.first + "\n";
    return out;
}

void ExpectInstalled(const std::string& destination, std::initializer_list<const char*> folders)
{
    const auto want = Expected(folders);
    const auto got = Installed(destination);
    // Names are compared first. Bytes are then checked only for paths present in both, so a
    // missing file is reported once, and binary contents are never printed.
    EXPECT_EQ(Names(got), Names(want));
    for (const auto& [path, bytes] : want) {
        auto found = got.find(path);
        if (found != got.end()) {
            EXPECT_TRUE(found->second == bytes) << path << " differs";
        }
    }
}

}  // namespace wyne2e
