// The names of what an install keeps aside and stages, by which the next install tells a
// killed run's leftovers from a user's items. A run's folder is its kind's prefix and six
// random characters, named in the run's record (RunRecord.h) before it is made, and holds a
// mark of a fixed text: a user's folder of a like name is never taken for one. A run's
// scratch files bear its tag, which its record and its home's notes hold, so a file of the
// user's or of a product's, named like one, is never taken for one. Archive entries named
// with any of these prefixes are refused (a folder copy installs such items as they are).
#pragma once

#include <cstddef>
#include <dirent.h>
#include <random>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <vector>

namespace kept {

// The folders of the files an install replaces, and of the uninstall log it replaces.
inline constexpr char kReplacedFiles[] = ".wynkept-";
inline constexpr char kReplacedLog[] = ".uninstallinfos.log.kept-";
// The scratch files a file is written under before it takes its name: an archive's entry
// (PendingFile), a file a folder copy copies (FileCopy).
inline constexpr char kScratchFile[] = ".wynpart-";
inline constexpr char kScratchCopy[] = ".wyncopy-";
// The mark in each of a run's folders: a link named the prefix and this, holding a fixed
// text. The run's folder in the destination holds its notes beside it, links named the
// prefix, "note" and a number, each holding a kind of note and a simulated path: where the
// run's other folders are, and the folders it stages scratch files in. Links, as each is
// made whole by one call (a kill leaves no note half written), and as a link's text holds
// none of the room the volume counts, as a folder's entries hold none.
inline constexpr char kMarkSuffix[] = "run";
inline constexpr char kMark[] = "wyn installer: kept aside by a run";
// The mark of a run's other folders: found through their home's notes or the run's record
// only, never taken for a home by an install into the folder that holds them.
inline constexpr char kStoreMark[] = "wyn installer: kept aside by a run, noted in its home";
inline constexpr char kNoteSuffix[] = "note";
inline constexpr char kNoteStore[] = "store ";      // a folder of the run's elsewhere
inline constexpr char kNoteScratch[] = "scratch ";  // a folder it stages scratch files in
inline constexpr char kNoteTag[] = "tag ";          // the tag of its scratch files' names
// The run passed its point of no cancel: what it kept is no longer the earlier install's,
// but what the finished install replaced. A note of this kind alone, without a path.
inline constexpr char kNoteFinished[] = "finished";

// Whether text holds only characters of the run names' alphabet.
inline bool IsRandomText(std::string_view text)
{
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}
// prefix followed by exactly six of mkdtemp's characters.
inline bool IsRunName(std::string_view name, std::string_view prefix)
{
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
           IsRandomText(name.substr(prefix.size()));
}

// n random characters of the run names' alphabet (that of mkdtemp's XXXXXX).
inline std::string RandomCharacters(size_t n)
{
    static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string made;
    for (size_t i = 0; i < n; ++i)
        made += kCharacters[random() % (sizeof kCharacters - 1)];
    return made;
}

// The tag of this process's run, in the names of its scratch files: eight random characters.
inline const std::string& RunTag()
{
    static const std::string tag = RandomCharacters(8);
    return tag;
}

// Whether a tag read back is one RunTag makes.
inline bool IsRunTag(std::string_view tag) { return tag.size() == 8 && IsRandomText(tag); }

// The names in a host folder, "." and ".." left out, in the order the folder lists them.
inline std::vector<std::string> EntriesOf(const std::string& hostFolder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(hostFolder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// The folder of an item's path ("/" for one at the root).
inline std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a host path is a folder itself, not a link to one.
inline bool IsRealFolder(const std::string& host)
{
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether name is one of the scratch files (of either prefix) of the run tagged tag.
inline bool IsScratchName(std::string_view name, std::string_view tag)
{
    if (tag.empty())
        return false;
    for (const std::string_view prefix : {std::string_view(kScratchFile), std::string_view(kScratchCopy)})
        if (name.size() > prefix.size() + tag.size() &&
            IsRunName(name.substr(prefix.size() + tag.size()), "") &&
            name.compare(0, prefix.size(), prefix) == 0 && name.compare(prefix.size(), tag.size(), tag) == 0)
            return true;
    return false;
}

// The prefix of one of the install's own names that name starts with; null for none. Such
// a name may not be an installed item's: it would stand as a run's folder or its mark, or
// be taken by the next install for a killed run's scratch file.
inline const char* ReservedPrefix(std::string_view name)
{
    for (const char* prefix : {kReplacedFiles, kReplacedLog, kScratchFile, kScratchCopy})
        if (name.compare(0, std::string_view(prefix).size(), prefix) == 0)
            return prefix;
    return nullptr;
}

inline bool IsReservedName(std::string_view name) { return ReservedPrefix(name) != nullptr; }

}  // namespace kept
