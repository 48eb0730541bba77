// The sample product as the build lays it out: its data folder and the resource files of
// each language it ships.
#pragma once

#include <string>

namespace sampletest {

// The languages that ship, by folder name, with the language word their resources carry.
struct Language {
    const char* folder;
    int word;
};
constexpr Language kLanguages[] = {{"English", 0}, {"French", 1}};

// The bytes of a host file; empty when it cannot be read.
std::string HostFile(const std::string& path);

// A resource file of a language: ext is "erd", "ers", ...
std::string ResourceFile(const Language& language, const char* ext);

}  // namespace sampletest
