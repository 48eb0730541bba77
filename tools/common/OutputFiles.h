// Writes the files of one product of a tool into a folder, all or none: each file goes
// under a temporary name beside its final one, and only when every file is complete are
// they renamed into place, so a failed run leaves what the folder held before it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wyntool {

// files: name in the folder -> bytes (files 0644 under the umask; the folder is created
// 0755). staleNames: files an earlier run of the same product may have left that this run
// does not write; they are removed once the new files are in place. False with a message
// on the first failure; the temporary files are removed then.
bool WriteOutputFiles(const std::string& folder, const std::map<std::string, std::string>& files,
                      const std::vector<std::string>& staleNames, std::string& error);

}  // namespace wyntool
