#include "RunParts.h"

#include <system_error>
#include <thread>
#include <vector>

void RunParts(size_t parts, const std::function<void(size_t)>& part)
{
    std::vector<std::thread> helpers;
    helpers.reserve(parts);
    size_t p = 1;
    for (; p < parts; ++p) {
        try {
            helpers.emplace_back(part, p);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (parts > 0)
        part(0);
    for (; p < parts; ++p)
        part(p);
    for (std::thread& helper : helpers)
        helper.join();
}
