/*
 * Resets and reads the kernel's high-water mark of this process's resident memory through its own
 * /proc files. It throws where those files are absent or refuse the write.
 */
#include "PeakMemory.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace wyntest {

size_t ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    // The failure shows only after close flushes the write, so the stream is checked after close,
    // not after <<.
    if (!clear)
        throw std::runtime_error("the peak resident size cannot be reset here");
    return PeakResident();
}

size_t PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        unsigned long kilobytes = 0;
        // VmHWM is given in kB: 2048 kB returns 2097152 bytes.
        if (std::sscanf(line.c_str(), "VmHWM: %lu kB", &kilobytes) == 1)
            return size_t(kilobytes) * 1024;
    }
    throw std::runtime_error("the peak resident size cannot be read here");
}

}  // namespace wyntest
