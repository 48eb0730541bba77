// Copies a committed config.ini fixture into the running test's root (the reader may
// append to it) and reads it.
#pragma once

#include "ConfigReader.h"
#include "TestRoot.h"

#include <fstream>
#include <iterator>
#include <string>

namespace configtest {

inline const char* kConfigPath = "/InstallFiles/config.ini";

inline std::string Fixture(const std::string& name)
{
    std::ifstream in(wyntest::FixturePath("config/" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Writes bytes as the configuration file and reads it into params.
inline int Load(const std::string& bytes, LoadFileParams& params, LoadFileReport* report = nullptr)
{
    wyntest::WriteFile(kConfigPath, bytes);
    params.path = kConfigPath;
    return LoadFile(&params, report);
}

}  // namespace configtest
