/*
 * Turns a parsed product description into the installer's configuration and its archive files,
 * then writes them out. BuildProduct first copies the description's fields and options into a
 * LoadFileParams. It then walks each payload folder tree, making one folder record per sub-folder
 * and one compressed block of its files. The blocks are placed into up to archive::kMaxParts
 * archive writers, either by explicit part number or by a size limit. Groups and setup types are
 * linked to those records, config.ini is generated and stored with the installer files, and each
 * used part is finished into the output map. Errors are raised as Failure and returned as text;
 * WriteProductFiles then stores the map and removes stale numbered parts.
 */
#include "ProductWriter.h"

#include "ArchiveFormat.h"
#include "ArchiveWriter.h"
#include "ConfigWriter.h"
#include "FileSidecar.h"
#include "LoadFileParams.h"
#include "OutputFiles.h"
#include "ProductOptions.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace wynpack {

namespace {

// This is a distinct exception type, so BuildProduct can catch its own errors without catching
// unrelated ones.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole file is read into memory in binary mode, so its bytes are stored exactly as on disk.
std::string ReadHostFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A payload item named as the simulated Mac's hidden companions are would stand, once
// installed, as the resource fork and Finder information of the item it names; one named
// as an install's own folders or scratch files would be taken by the next install for a
// killed run's.
void RefuseReservedName(const fs::path& item)
{
    const std::string name = item.filename().string();
    if (macsim::IsSidecarName(name))
        throw Failure(item.string() + ": a name starting \".~side~.\" is kept for the hidden companion of an item");
    if (const char* prefix = kept::ReservedPrefix(name))
        throw Failure(item.string() + ": a name starting \"" + prefix + "\" is kept for the installer's own files");
}

// The files of one folder (no sub-folders), in name order.
std::vector<ArchiveEntry> FolderEntries(const fs::path& folder)
{
    std::vector<ArchiveEntry> entries;
    std::vector<fs::path> files;
    // Links are refused before the file test, because is_regular_file follows a link and would
    // otherwise store its target. Sub-folders are skipped here; FolderTree makes their own
    // records.
    for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
        if (item.is_symlink())
            throw Failure(item.path().string() + ": links cannot be stored");
        if (item.is_regular_file())
            files.push_back(item.path());
        else if (!item.is_directory())
            throw Failure(item.path().string() + ": neither a file nor a folder");
    }
    // Sorting makes the archive order independent of the order the directory is listed in. Names
    // are checked after sorting, so the first bad name in sorted order is the one reported.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        RefuseReservedName(file);
        std::string name = file.filename().string();
        if (!archive::IsSafeEntryName(name.data(), name.size()))
            throw Failure(file.string() + ": the name cannot be stored (1 to 259 bytes, no '\\')");
        entries.push_back({name, ReadHostFile(file)});
    }
    return entries;
}

// The folder and each folder below it, in name order, as paths relative to folder.
std::vector<fs::path> FolderTree(const fs::path& folder)
{
    // The empty path stands for the folder itself. Sorting from the second element keeps it first,
    // and path ordering puts each folder before the folders inside it.
    std::vector<fs::path> tree{fs::path()};
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder))
        if (item.is_directory() && !item.is_symlink()) {
            RefuseReservedName(item.path());
            tree.push_back(fs::relative(item.path(), folder));
        }
    std::sort(tree.begin() + 1, tree.end());
    return tree;
}

std::string JoinBackslash(std::string base, const fs::path& relative)
{
    // The path is joined element by element. For example, base "App" with relative "data/img"
    // gives "App\data\img", and an empty relative returns base unchanged. An empty base takes no
    // leading backslash.
    for (const fs::path& part : relative) {
        if (!base.empty())
            base += '\\';
        base += part.string();
    }
    return base;
}

struct PendingBlock {
    Dossier* record;
    std::vector<ArchiveEntry> entries;
    uint64_t packedSize;
    // packedSize estimates the space the block takes in a part. It is used only for size-based
    // placement.
    bool partBySize;  // no part given: the size limit places it
};

}  // namespace

bool BuildProduct(const ProductDescription& d, ProductFiles& files, std::string& error)
{
    LoadFileParams params;
    try {
        // The base name becomes the prefix of every output file name, so a separator would put the
        // files outside the output folder.
        if (d.baseName.empty() || d.baseName.find_first_of("/\\") != std::string::npos)
            throw Failure("the archive base name must be a plain name");
        params.archiveBaseName = d.baseName.c_str();
        params.longAppName = d.longAppName.c_str();
        params.exeName = d.exeName.c_str();
        params.versionText = d.versionText.c_str();
        params.defaultFolderName = d.defaultFolder.c_str();
        params.licenceFile = d.licenceFile.c_str();
        params.languageMask = d.languageMask;
        // The existing disc list of params is replaced only when the description names discs;
        // otherwise it is left as it was.
        if (!d.discs.empty())
            params.discs.RemoveAll();
        for (const std::string& name : d.discs) {
            CDInfo disc;
            disc.name = name.c_str();
            params.discs.Add(disc);
        }
        for (const std::string& extra : d.uninstallExtras)
            params.uninstallExtras.Add(FilePath(extra.c_str()));
        for (const ProductRegistryKey& k : d.registryKeys) {
            auto* key = new Registre;
            params.registryKeys.Add(key);
            key->keyPath = k.path.c_str();
            key->windowsOnly = k.windowsOnly;
            key->keepAtUninstall = k.keepAtUninstall;
            for (const ProductRegistryValue& v : k.values) {
                auto* value = new RegData;
                key->values.Add(value);
                value->name = v.name.c_str();
                value->type = v.type;
                value->text = v.text.c_str();
                value->number = v.number;
            }
        }
        // Options whose number FindOption does not know are skipped without an error.
        for (const auto& [number, value] : d.options)
            if (const OptionField* field = FindOption(number))
                ApplyOption(*field, value, params);

        // There is one writer per possible part. used records which writers received any folder,
        // and that later decides how many part files exist.
        std::vector<ArchiveWriter> parts(archive::kMaxParts);
        std::vector<bool> used(archive::kMaxParts, false);
        std::vector<std::vector<Dossier*>> byFolder(d.folders.size());
        std::vector<PendingBlock> blocks;
        for (size_t i = 0; i < d.folders.size(); ++i) {
            const ProductFolder& f = d.folders[i];
            // Part 0 means no part was given and the size limit will place the folder; 1 to
            // kMaxParts are explicit.
            if (f.part < 0 || f.part > archive::kMaxParts)
                throw Failure("folder \"" + f.displayName + "\": part outside 1..9");
            // Without a CD list one disc is assumed, so every folder must then say disc 1.
            const int discs = d.discs.empty() ? 1 : int(d.discs.size());
            if (f.disc < 1 || f.disc > discs)
                throw Failure("line " + std::to_string(f.line) + ": folder \"" + f.displayName + "\": disc " +
                              std::to_string(f.disc) + " is not in the CD list (" + std::to_string(discs) +
                              (discs == 1 ? " disc)" : " discs)"));
            if (f.inArchive && !fs::is_directory(f.payload))
                throw Failure("line " + std::to_string(f.line) + ": folder \"" + f.displayName + "\": " +
                              (fs::exists(f.payload) ? "the payload is not a folder: " : "no payload folder ") +
                              f.payload);
            // A folder that is not in the archive still gets a single record, for its root only.
            std::vector<fs::path> tree = f.inArchive ? FolderTree(f.payload) : std::vector<fs::path>{fs::path()};
            for (const fs::path& sub : tree) {
                auto* record = new Dossier;
                params.folders.Add(record);
                byFolder[i].push_back(record);
                const std::string name = JoinBackslash(f.displayName, sub), dest = JoinBackslash(f.destSubPath, sub);
                // kSize counts the terminating zero, so a name must be shorter than kSize: at most
                // 259 bytes for a 260-byte field.
                if (name.size() >= decltype(Dossier::displayName)::kSize || dest.size() >= decltype(Dossier::destSubPath)::kSize)
                    throw Failure("line " + std::to_string(f.line) + ": folder \"" + f.displayName + "\": " +
                                  sub.string() + ": its name or destination passes 259 bytes");
                record->displayName = name.c_str();
                record->destSubPath = dest.c_str();
                record->sourceSubPath = f.sourceSubPath.c_str();
                record->platform = f.platform;
                record->inArchive = f.inArchive;
                // A size-placed folder is recorded as part 1 for now; the placement loop
                // overwrites this with the part it actually lands in.
                record->part = f.part ? f.part : 1;
                record->disc = f.disc;
                record->destArea = f.destArea;
                record->runAfter = f.runAfter && sub.empty();  // its programs, not those inside them
                record->noCopy = f.noCopy;
                record->inclusionList = f.inclusionList;
                for (const std::string& file : f.names)
                    record->names.Add(FilePath(file.c_str()));
                if (!f.inArchive)
                    continue;
                PendingBlock block{record, FolderEntries(fs::path(f.payload) / sub), 0, f.part == 0};
                uint64_t size = 0;
                // size sums the uncompressed bytes, and packedSize adds each compressed entry plus
                // 16 bytes and its name. A 5-byte name compressing to 100 bytes adds 121.
                for (ArchiveEntry& e : block.entries) {
                    size += e.data.size();
                    e.data = ZlibCompress(e.data, d.level);
                    e.raw = true;
                    block.packedSize += e.data.size() + 16 + e.name.size();
                }
                // The record's size field is an int, so a folder whose uncompressed files total
                // more than INT_MAX bytes is refused.
                if (size > uint64_t(INT_MAX))
                    throw Failure("folder \"" + f.displayName + "\": over 2 GB");
                record->size = int(size);
                blocks.push_back(std::move(block));
            }
        }

        // The installer's own files go first, in the main file.
        std::string config;
        int current = 0;
        // Blocks are placed in folder order, then sub-folder order. current only moves forward, so
        // size-placed folders fill parts in sequence.
        for (PendingBlock& block : blocks) {
            int index = block.record->part - 1;
            if (block.partBySize) {
                // The loop moves to the next part only when the current one already holds
                // something. A single block larger than the limit therefore still goes into an
                // empty part, rather than advancing forever.
                if (d.partLimit && used[current] &&
                    parts[current].Size() + block.packedSize + archive::kTrailerSize > d.partLimit)
                    ++current;
                if (current >= archive::kMaxParts)
                    throw Failure("the payload needs more than 9 parts at this part size");
                index = current;
                block.record->part = index + 1;
            }
            // AddFolder's return value is stored as the folder's archive offset. The size check
            // after it keeps each part, and so each offset, within int.
            block.record->archiveOffset = int(parts[index].AddFolder(block.entries));
            used[index] = true;
            if (parts[index].Size() > uint64_t(INT_MAX))
                throw Failure("a part file would pass 2 GB; set a part size");
        }

        // partCount is the highest used part plus one, so an unused part below a used one is still
        // counted. With no blocks at all, it stays 1.
        int partCount = 1;
        for (int i = 0; i < archive::kMaxParts; ++i)
            if (used[i])
                partCount = i + 1;
        params.multiPart = partCount > 1;
        // Every part is first marked shipped; only the parts listed for download are then switched
        // off and given a URL.
        for (int i = 0; i < params.parts.GetSize(); ++i)
            params.parts[i]->shipped = 1;
        for (const auto& [number, url] : d.downloadParts) {
            // Part 1, the main file, cannot be a download, and a download part must be one that
            // actually exists.
            if (number < 2 || number > partCount)
                throw Failure("download part " + std::to_string(number) + " is not a part of this product");
            params.parts[number - 1]->shipped = 0;
            params.parts[number - 1]->url = url.c_str();
        }
        for (const ProductGroup& g : d.groups) {
            auto* group = new Groupe;
            params.groups.Add(group);
            group->name = g.name.c_str();
            group->selectedByDefault = group->selected = g.selected;
            group->enabled = g.enabled;
            group->languageMask = g.languageMask;
            group->registryBaseName = g.registryFile.c_str();
            // Group folder indexes refer to the description's folders, and each brings in every
            // record made from that folder's tree.
            for (int index : g.folders) {
                if (index < 0 || size_t(index) >= d.folders.size())
                    throw Failure("group \"" + g.name + "\": no folder " + std::to_string(index));
                for (Dossier* r : byFolder[size_t(index)])
                    group->folders.Add(r);
            }
        }
        for (const ProductSetupType& t : d.setupTypes) {
            auto* type = new InstallType;
            params.setupTypes.Add(type);
            type->name = t.name.c_str();
            for (int index : t.groups) {
                if (index < 0 || index >= params.groups.GetSize())
                    throw Failure("setup type \"" + t.name + "\": no group " + std::to_string(index));
                type->groups.Add(params.groups[index]);
            }
        }
        // WriteConfigIni fills error itself, so its failure is returned directly rather than
        // thrown.
        if (!WriteConfigIni(params, config, error))
            return false;

        std::vector<ArchiveEntry> installer{{"config.ini", config}};
        for (const std::string& path : d.installerFiles) {
            std::string name = fs::path(path).filename().string();
            // config.ini is already the first installer entry, so a file of that name would clash
            // with it.
            if (!archive::IsSafeEntryName(name.data(), name.size()) || name == "config.ini")
                throw Failure(path + ": cannot be stored among the installer files");
            installer.push_back({name, ReadHostFile(path)});
        }
        // The installer block goes into part 0 after all payload folders are placed, so the size
        // limit used for placement does not count it.
        parts[0].SetInstallerBlock(parts[0].AddFolder(installer, d.level));

        files.clear();
        files["config.ini"] = config;
        // The parts are named base.zwyn, base1.zwyn, base2.zwyn and so on. With base "game" and
        // three parts, that gives game.zwyn, game1.zwyn and game2.zwyn.
        for (int i = 0; i < partCount; ++i)
            files[d.baseName + (i ? std::to_string(i) : std::string()) + ".zwyn"] = parts[i].Finish();
        for (const auto& entry : d.downloadParts) {
            // Download part n is the file numbered n - 1, so part 2 of "game" is game1.zwyn.
            const std::string name = d.baseName + std::to_string(entry.first - 1) + ".zwyn";
            if (files[name].size() < kMinDownloadPart)
                throw Failure("download part " + std::to_string(entry.first) + " (" + name + ") is " +
                              std::to_string(files[name].size()) +
                              " bytes: a download of 9,999 bytes or less is taken for an error page; put more "
                              "in the part, or ship it instead of splitting");
        }
        return true;
    } catch (const Failure& failure) {
        error = failure.what();
    } catch (const fs::filesystem_error& failure) {
        error = failure.what();
    }
    return false;
}

bool WriteProductFiles(const ProductFiles& files, const std::string& folder, std::string& error)
{
    // The main file (the shortest archive name: parts add a digit) names the product; its
    // numbered parts from an earlier run go when this run has fewer.
    std::string base;
    // config.ini does not end in ".zwyn" and is ignored here. With game.zwyn and game1.zwyn
    // present, base becomes "game".
    for (const auto& entry : files) {
        const std::string& name = entry.first;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".zwyn") == 0 &&
            (base.empty() || name.size() - 5 < base.size()))
            base = name.substr(0, name.size() - 5);
    }
    std::vector<std::string> earlier;
    // The names base1.zwyn through base(kMaxParts-1).zwyn are handed to WriteOutputFiles as the
    // earlier outputs. When no .zwyn file is present, base is empty and the list stays empty.
    for (int part = 1; !base.empty() && part < archive::kMaxParts; ++part)
        earlier.push_back(base + std::to_string(part) + ".zwyn");
    return wyntool::WriteOutputFiles(folder, files, earlier, error);
}

}  // namespace wynpack
