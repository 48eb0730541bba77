// Turns a product description and its payload folders into the files of a product: the
// main archive "<base>.zwyn", its numbered parts "<base><k>.zwyn", and "config.ini" (also
// stored in the archive's block of installer files). The same input gives the same bytes:
// folders are walked in name order and nothing depends on time or the host.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wynpack {

struct ProductFolder {
    std::string displayName;
    std::string payload;      // host folder whose files are stored (archive folders)
    std::string sourceSubPath;  // below the install source (folders copied, not archived)
    std::string destSubPath;  // below the destination, backslashes
    bool inArchive = true;
    int part = 0;  // configuration part number 1..9; 0 lets the size limit choose
    int platform = 0;
    int disc = 1;      // from 1, in the CD list
    int destArea = 0;  // kDestInstall...
    bool runAfter = false;
    bool noCopy = false;
    std::vector<std::string> names;  // files of a copied folder left out, or with
    bool inclusionList = false;      // inclusionList the only ones copied
    int line = 0;  // of the description, for messages
};

struct ProductGroup {
    std::string name;
    std::vector<int> folders;  // indices into the description's folders
    bool selected = true;
    bool enabled = true;
    int languageMask = 15;      // every language
    std::string registryFile;   // the registry base file the group writes to
};

struct ProductSetupType {
    std::string name;
    std::vector<int> groups;
};

struct ProductRegistryValue {
    std::string name;
    int type = 1;  // 1 a text, any other a number
    std::string text;
    int number = 0;
};

struct ProductRegistryKey {
    std::string path;
    bool windowsOnly = false;
    bool keepAtUninstall = false;
    std::vector<ProductRegistryValue> values;
};

// An option's value as given: a number (0 or 1 for the yes/no options) or a text.
struct ProductOption {
    long long number = 0;
    std::string text;
};

struct ProductDescription {
    std::string baseName;  // archive base name
    std::string longAppName;
    std::string exeName;
    std::string versionText;
    std::string defaultFolder;
    std::vector<ProductFolder> folders;
    std::vector<ProductGroup> groups;
    std::vector<ProductSetupType> setupTypes;
    std::map<int, std::string> downloadParts;  // part number 2..9 -> URL; not shipped
    std::vector<std::string> installerFiles;   // host files stored beside config.ini
    std::string licenceFile;  // in each language folder
    int languageMask = 0;
    std::vector<std::string> discs;            // CD list, by name; empty: one default disc
    std::vector<std::string> uninstallExtras;  // below the destination
    std::vector<ProductRegistryKey> registryKeys;
    std::map<int, ProductOption> options;  // by option number
    uint64_t partLimit = 0;  // largest part file before the next part begins; 0: one file
    int level = 6;           // zlib level
};

// File name ("Demo.zwyn", "Demo1.zwyn", "config.ini") -> bytes.
typedef std::map<std::string, std::string> ProductFiles;

bool BuildProduct(const ProductDescription& description, ProductFiles& files, std::string& error);
// The description file's text; relative payload paths are taken from baseFolder.
bool ParseProductDescription(const std::string& text, const std::string& baseFolder,
                             ProductDescription& description, std::string& error);
// The keywords that begin a description's statements, in the order the help gives them.
std::vector<std::string> DescriptionStatements();
// The smallest download part: a transfer of fewer bytes counts as a server's error page.
constexpr uint64_t kMinDownloadPart = 10000;

// Writes the files into a host folder (created; files 0644), all or none, and removes the
// parts of an earlier run of the same product that this one no longer has.
bool WriteProductFiles(const ProductFiles& files, const std::string& folder, std::string& error);

}  // namespace wynpack
