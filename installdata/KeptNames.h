// The names of what an install keeps aside and stages, by which the next install tells a
// killed run's leftovers from a user's items. A run's folder is its kind's prefix and the
// six characters mkdtemp puts, and holds a mark of a fixed text: a user's folder of a like
// name lacks one or the other and is never touched. Payload items and archive
// entries named with any of these prefixes are refused, so that no install makes one: a
// killed run's scratch files, too, are told by their name alone.
#pragma once

#include <cstddef>
#include <string_view>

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
inline constexpr char kNoteSuffix[] = "note";
inline constexpr char kNoteStore[] = "store ";      // a folder of the run's elsewhere
inline constexpr char kNoteScratch[] = "scratch ";  // a folder it stages scratch files in
// The run passed its point of no cancel: what it kept is no longer the earlier install's,
// but what the finished install replaced. A note of this kind alone, without a path.
inline constexpr char kNoteFinished[] = "finished";

// prefix followed by exactly six of mkdtemp's characters.
inline bool IsRunName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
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
