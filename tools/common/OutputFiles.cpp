/*
 * Writes a set of named files into a folder so that each name is replaced whole or left untouched.
 * WriteOutputFiles first checks that no target name is taken by something other than a regular
 * file, then writes every file to a hidden temporary named with the process id, and only after all
 * writes succeed renames the temporaries into place in the map's order. Failures before the
 * renames remove every temporary; a failed rename removes only those not yet renamed, so files
 * already moved stay. Names in staleNames that are not being written are then deleted, with an
 * already missing file counted as success. Every failure returns false with a message naming the
 * path.
 */
#include "OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace wyntool {

namespace {

bool WriteWhole(const std::string& path, const std::string& bytes, std::string& error)
{
    // O_NOFOLLOW makes the open fail if the temporary path is a symbolic link, and O_TRUNC empties
    // any file left there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // Loops because write may take fewer bytes than asked; an interrupted call is retried.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no bytes and sets no error is reported as no space left on the
            // device.
            error = path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    // A failing close is reported too, since a write can fail only at close.
    if (::close(fd) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool WriteOutputFiles(const std::string& folder, const std::map<std::string, std::string>& files,
                      const std::vector<std::string>& staleNames, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = folder + ": " + code.message();
        return false;
    }
    // A name taken by something other than a file would fail its rename after others had
    // gone into place: refuse before writing anything.
    for (const auto& entry : files) {
        struct stat st;
        const std::string path = folder + "/" + entry.first;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = path + ": exists and is not a file";
            return false;
        }
    }
    // The process id in the suffix keeps temporaries of different runs apart, and the leading dot
    // in the name below hides them.
    const std::string suffix = ".partial-" + std::to_string(::getpid());
    std::vector<std::string> written;
    auto removeTemporaries = [&] {
        for (const std::string& path : written)
            ::unlink(path.c_str());
    };
    for (const auto& [name, bytes] : files) {
        const std::string temporary = folder + "/." + name + suffix;
        // Recorded before writing, so a partly written temporary is also removed on failure.
        written.push_back(temporary);
        if (!WriteWhole(temporary, bytes, error)) {
            removeTemporaries();
            return false;
        }
    }
    size_t renamed = 0;
    for (const auto& entry : files) {
        const std::string path = folder + "/" + entry.first;
        // written and files are walked in the same map order, so written[renamed] is the temporary
        // for this entry.
        if (::rename(written[renamed].c_str(), path.c_str()) != 0) {
            error = path + ": " + std::strerror(errno);
            // Drops the temporaries already renamed, which now are the real files, so cleanup
            // deletes only the rest.
            written.erase(written.begin(), written.begin() + long(renamed));
            removeTemporaries();
            return false;
        }
        ++renamed;
    }
    for (const std::string& name : staleNames) {
        // A name written in this call is never deleted, even if listed as stale.
        if (files.count(name))
            continue;
        const std::string path = folder + "/" + name;
        // A stale file already gone is not an error; any other failure stops here with the new
        // files already in place.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = path + ": an earlier part cannot be removed: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace wyntool
