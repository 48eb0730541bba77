/*
 * Records unnamed files by device and inode under one mutex, with an atomic count so that Any, and
 * the early returns of Knows, Take and ForgetWhere, skip the lock while nothing is recorded. Note
 * creates a record and fixes its starting size, while Took and Measured record what changes cost
 * each folder. ForgetWhere drops folder entries after a new measurement, and Take or Forget remove
 * a record once it is settled.
 */
#include "UnnamedFiles.h"

#include <atomic>
#include <iterator>
#include <mutex>
#include <utility>

namespace macsim::mounts {
namespace {

struct Known {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, UnnamedFile> files;
    std::atomic<size_t> count{0};  // files.size(), read without the lock
};

Known& TheKnown()
{
    // Allocated and never destroyed, so the table outlives static destruction for closes that run
    // at exit.
    static Known* known = new Known;  // closes at exit may still ask
    return *known;
}

}  // namespace

bool UnnamedFiles::Any() { return TheKnown().count.load(std::memory_order_relaxed) != 0; }

UInt64 UnnamedFiles::Note(const struct stat& st)
{
    Known& known = TheKnown();
    std::lock_guard<std::mutex> hold(known.mutex);
    // try_emplace leaves an existing record alone, so only the first Note of a file fixes
    // sizeThen.
    const auto [file, added] = known.files.try_emplace({st.st_dev, st.st_ino});
    if (added)
        file->second.sizeThen = UInt64(st.st_size);
    known.count = known.files.size();
    return file->second.sizeThen;
}

void UnnamedFiles::Took(const struct stat& st, const std::string& folder, SInt64 bytes)
{
    Known& known = TheKnown();
    std::lock_guard<std::mutex> hold(known.mutex);
    auto file = known.files.find({st.st_dev, st.st_ino});
    // Changes to a file never noted, and changes of zero bytes, leave no entry.
    if (file != known.files.end() && bytes)
        file->second.taken[folder] += bytes;
}

bool UnnamedFiles::Knows(const struct stat& st)
{
    Known& known = TheKnown();
    if (!Any())
        return false;
    std::lock_guard<std::mutex> hold(known.mutex);
    return known.files.count({st.st_dev, st.st_ino}) != 0;
}

bool UnnamedFiles::Take(const struct stat& st, UnnamedFile& file)
{
    Known& known = TheKnown();
    if (!Any())
        return false;
    std::lock_guard<std::mutex> hold(known.mutex);
    auto found = known.files.find({st.st_dev, st.st_ino});
    if (found == known.files.end())
        return false;
    file = std::move(found->second);
    known.files.erase(found);
    known.count = known.files.size();
    return true;
}

void UnnamedFiles::Forget(const struct stat& st)
{
    UnnamedFile unused;
    Take(st, unused);
}

void UnnamedFiles::Measured(const struct stat& st, const std::string& folder, SInt64 held)
{
    Known& known = TheKnown();
    std::lock_guard<std::mutex> hold(known.mutex);
    // operator[] makes a record when the file was not yet known, so a measurement can start one.
    UnnamedFile& file = known.files[{st.st_dev, st.st_ino}];
    file.sizeThen = UInt64(st.st_size);
    file.taken.clear();
    if (held)
        file.taken[folder] = held;
    known.count = known.files.size();
}

void UnnamedFiles::ForgetWhere(const std::function<bool(const std::string& folder)>& named)
{
    Known& known = TheKnown();
    if (!Any())
        return;
    std::lock_guard<std::mutex> hold(known.mutex);
    for (auto& file : known.files)
        for (auto taken = file.second.taken.begin(); taken != file.second.taken.end();)
            taken = named(taken->first) ? file.second.taken.erase(taken) : std::next(taken);
}

}  // namespace macsim::mounts
