// Work split in parts that run side by side.
#pragma once

#include <cstddef>
#include <functional>

// Runs part(0) .. part(parts - 1): part 0 on the calling thread, each other part on a thread
// of its own; the parts whose thread the system refuses run on the calling thread after
// part 0. Returns once every part has run.
void RunParts(size_t parts, const std::function<void(size_t)>& part);

// Runs each(i) for every i from count - 1 down to 0 on as many threads as extraction writes
// files, one for each 64 items: most of an unlink or a rename is the file system's own work,
// which spreads over the cores.
void RunEachOnCores(size_t count, const std::function<void(size_t)>& each);
