// Work split in parts that run side by side.
#pragma once

#include <cstddef>
#include <functional>

// Runs part(0) .. part(parts - 1): part 0 on the calling thread, each other part on a thread
// of its own; the parts whose thread the system refuses run on the calling thread after
// part 0. Returns once every part has run.
void RunParts(size_t parts, const std::function<void(size_t)>& part);
