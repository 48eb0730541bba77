#include "SampleFiles.h"

#include <fstream>
#include <sstream>

namespace sampletest {

std::string HostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string ResourceFile(const Language& language, const char* ext)
{
    return HostFile(std::string(WYN_SAMPLE_DATA) + "/Languages/" + language.folder + "/Setup." + ext);
}

}  // namespace sampletest
