// Every test of the project runs in a simulated startup volume of its own: a fresh
// temporary folder set as MACSIM_ROOT before the test and removed after it, so no test
// writes outside its own root.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wyntest {

// The host folder of the running test's MACSIM_ROOT.
const std::string& Root();

// The host path of a simulated path inside the running test's root ("/Applications/x").
std::string HostPath(const std::string& macPath);

// Writes a file (creating its folders) at a simulated path; for setting up a test.
void WriteFile(const std::string& macPath, const std::string& bytes);

// Copies a host file (a program or plug-in the build made) to a simulated path, creating
// its folders; the copy keeps the file's mode.
void LayHostFile(const std::string& hostSource, const std::string& macPath);

// The whole content of a file at a simulated path; empty when it cannot be read.
std::string ReadFile(const std::string& macPath);

// The whole content of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& hostPath);

// The host path of a committed fixture under tests/fixtures.
std::string FixturePath(const std::string& name);

// The names of the files in a fixture folder that end with extension (".erm"), sorted.
std::vector<std::string> FixtureFiles(const std::string& folder, const std::string& extension);

// Lists every entry under the host folder (relative paths, folders with a trailing "/"),
// sorted; used to prove that nothing appeared where it should not.
std::string ListTree(const std::string& hostFolder);

// Every file below a simulated folder (hidden companions too), by relative path, with its
// bytes; links are not followed.
std::map<std::string, std::string> FilesBelow(const std::string& macFolder);

// The host paths of the items anywhere below the root whose name starts with prefix, a
// line each; used to prove that nothing of a kind was left.
std::string ItemsNamed(const std::string& prefix);

}  // namespace wyntest
