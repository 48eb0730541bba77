// The product disc of the end-to-end tests, laid in the test's root: a product made by
// wynpack from a payload written here, the installer program in its bundle with the sample
// product's resources, the mount table naming the disc a removable volume, and a run of
// the program as a process of its own, driven by a script.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wyne2e {

// The payload's files by their place below the destination, with their bytes; the folder
// each belongs to decides whether an install has them.
struct PayloadFile {
    std::string folder;  // "MacOnly", "Shared", "PcOnly", "FromDisc", "Application", "Extras", "Second"
    std::string path;    // below the destination
    std::string bytes;
};

// What a case changes in the product before it is packed and laid.
struct ProductShape {
    bool userInfoPage = true;   // option 9
    bool secondDisc = false;    // a folder on disc 2, in the CD list
    bool archiveOnDisc = true;  // archive.zwyn in the data folder
    std::string archiveUrl;     // archiveurl.ini in the data folder, when not empty
    bool tarvik = false;        // the path plug-in in the data folder
    std::string shellCommand = "";  // option 35's command; empty: one that logs its places
    std::string typicalSetup = "Typical";  // the name of the setup type holding the base
    size_t bulkBytes = 0;       // a file of so many bytes in MacOnly, so that copying takes a while
    bool documentsFolder = false;  // a folder of the base group, installed first, in the user's Documents
    size_t bundleBytes = 0;  // a file of so many bytes in the installer bundle, so that its copy of itself takes a while
    // Not empty: the product is these files alone, without the sample's program and
    // billboards, so that a run makes few changes. Folder "Application" installs at the
    // destination, "Docs" in the user's Documents (path "Docs/..."), "FromDisc" is copied
    // from the disc, another below the destination in a folder of its name.
    std::vector<PayloadFile> onlyFiles = {};
    std::string payloadKey = "";  // not empty: the product's key has a value "Payload" of this text
    std::string moreOptions = "";  // lines added to the product's description ("option 23 no\n")
};

// Where things are, as simulated paths.
struct Places {
    static constexpr const char* kDisc = "/Volumes/CD1";
    static constexpr const char* kSecondDisc = "/Volumes/CD2";
    static constexpr const char* kSecondDiscShelf = "/Shelf/CD2";  // mounted by the script
    static constexpr const char* kBundle = "/Volumes/CD1/Setup.app";
    static constexpr const char* kData = "/Volumes/CD1/Setup.app/Contents/Resources/Setup files";
    static constexpr const char* kProgram = "/Volumes/CD1/Setup.app/Contents/MacOS/Setup";
    static constexpr const char* kDestination = "/Applications/E2E Product";
    static constexpr const char* kCommandLog = "/Volumes/CD1/command.log";
    static constexpr const char* kRegistry = "/Library/Preferences/WYN.reg";
};

// Room enough on the startup volume for any install of the product, whatever the build.
constexpr UInt64 kAmpleRoom = 4000000;

// The bytes the startup volume has free now, as the installer sees them.
UInt64 RoomOnStartup();

// The usual product's payload.
const std::vector<PayloadFile>& Payload();

// Packs the product and lays the disc; the archive's bytes go to archiveBytes (for a case
// that damages, moves or serves them). False with a reason.
bool LayProductDisc(const ProductShape& shape, std::string& archiveBytes, std::string& error);

struct ProgramRun {
    int status = -1;       // exit status of the program started; -1 when it did not exit
    bool finished = true;  // every process the run started (a relaunched copy) has ended;
                           // false when it was ended for taking too long
    bool outlived = false; // a process the run started (a relaunched copy) was still there
                           // when the program started had ended
    std::string errors;    // its standard error
    std::string output;    // what it and the processes it started wrote to standard output
    std::vector<std::vector<std::string>> journal;  // MACSIM_JOURNAL lines, split at tabs
};

// What the script runner writes to standard error when an action failed.
constexpr const char* kScriptFailed = "macsim: script line";

// Script lines that wait for a window with this title (a message box's caption), read what
// it says into the run's journal, and answer it with the key.
std::string ReadAndAnswer(const std::string& title = "Wyn installer", const std::string& key = "Return");
// What the boxes read by ReadAndAnswer said, in the order read.
std::vector<std::string> TextsRead(const ProgramRun& run);

// Signals a case sends to the program it started, in turn 100 ms apart, once the condition
// first holds (it is looked at every 10 ms); to its whole process group, as Ctrl-C in a
// terminal sends them, when asked. Then, once they are sent, what the case held up goes.
struct SignalWhen {
    std::function<bool()> condition;
    std::vector<int> signals;
    // The program starts with the stop signals blocked, as a program that another launched
    // holding them does: one sent at once waits for the first moment it may be taken.
    bool held = false;
    bool toGroup = false;
    std::function<void()> then = nullptr;
};

// How a run names the test's root in MACSIM_ROOT: by its absolute host path, or relative to
// its parent folder, where the program is then started.
enum class RootNamed { Absolute, Relative };

// Runs the program headless in the test's root with the script; screenshots go into the
// host folder shots when it is not empty; its standard input is a pipe nobody writes to.
// Waits for the program and for every process that inherited its output, at most the
// given seconds. A relative root that would not
// resolve to the test's root is not run over (status 126, said in errors). The settings
// are set for the run last; an empty value unsets one (MACSIM_SCRIPT: a run with no script).
// The run's script, standard error and journal are the files "<files>-script.txt",
// "-errors.txt" and "-journal.txt" of the root: a run started while another runs names
// its own.
ProgramRun RunInstaller(const std::string& script, const std::string& shots, int seconds,
                        const std::string& program = Places::kProgram, RootNamed root = RootNamed::Absolute,
                        const std::map<std::string, std::string>& settings = {}, const SignalWhen& signal = {},
                        const std::string& files = "/run");

// A run of the installer found in another simulated root of the test's, and the changes it
// made to the file system when they were counted.
struct Outcome {
    ProgramRun run;
    unsigned long changes = 0;
};
// Runs it killed before its Nth change when kill is not 0, stopped as stop says.
Outcome RunIn(const std::string& root, const std::string& script, unsigned long kill = 0, bool count = false,
              const SignalWhen& stop = {});

// Kills each process of this test's runs named as the program, as killall -9 does.
void KillTheRunsProgramsByName();

// The destination holds exactly the product's files of these folders (the billboards'
// pictures and the log aside), byte for byte, with the application bundle's program.
void ExpectInstalled(const std::string& destination, std::initializer_list<const char*> folders);

// The host files below a simulated folder, relative path -> bytes (the hidden companions of
// forks and Finder information left out); empty for a missing folder.
std::map<std::string, std::string> FilesBelow(const std::string& macFolder);

// The uninstall log's sections: "files", "folders", "regkeys" as sets, "longappname" as one.
struct UninstallLog {
    bool present = false;
    std::set<std::string> files, folders, keys;
    std::string name;
};
UninstallLog ReadUninstallLog(const std::string& macFolder);

}  // namespace wyne2e
