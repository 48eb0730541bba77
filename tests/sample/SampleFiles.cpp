/*
 * Reads host files and finds each language's sample resource file by its extension.
 */
#include "SampleFiles.h"

#include "TestRoot.h"

namespace sampletest {

std::string HostFile(const std::string& path) { return wyntest::ReadHostFile(path); }

std::string ResourceFile(const Language& language, const char* ext)
{
    return HostFile(std::string(WYN_SAMPLE_DATA) + "/Languages/" + language.folder + "/Setup." + ext);
}

}  // namespace sampletest
