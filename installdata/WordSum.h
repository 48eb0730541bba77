// The trailer's word sum of a file's first bytes, read in large blocks by positioned reads
// and split across the cores: the sum is a plain sum modulo 2^32, so ranges that start on
// word boundaries add up independently.
#pragma once

#include <cstdint>

// Adds to sum the complete little-endian words of the first size bytes of fd (a final
// partial word left out), on up to threads threads (small files on the calling thread
// alone). False on a read error or a file shorter than size.
bool SumFileWords(int fd, int64_t size, uint32_t& sum, unsigned threads);
