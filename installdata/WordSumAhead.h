// The trailer check of the main archive file started as soon as the program knows where
// the file lies, so the sum of a large archive is read while the windows are being made;
// the check itself stays where it is, before the first page, and takes the result when it
// is for the same, unchanged file.
#pragma once

#include <cstdint>
#include <string>

// Starts summing the words of the file at macPath up to its last eight bytes (what the
// check of a file with a checked trailer asks for), on the cores the process may use.
// Does nothing when a sum is already under way or the file cannot be opened.
void StartWordSumAhead(const std::string& macPath);

// When the sum started ahead was of the file open at fd, unchanged since it was opened,
// and of its first size bytes: waits for it, adds it to sum, sets read as SumFileWords
// would, and answers true. Otherwise false, and the caller sums the file itself. Either
// way the sum started ahead is used up.
bool TakeWordSumAhead(int fd, int64_t size, uint32_t& sum, bool& read);
