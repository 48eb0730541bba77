// Where two texts, or two sets of files, first differ: what a failing comparison of large
// ones says instead of printing them whole (a test compares `FirstDifference(a, b)` with "").
#pragma once

#include <map>
#include <string>

namespace wyntest {

// "" when the texts are the same; else the first offset where they differ, their sizes and
// a short excerpt of each from a little before it.
std::string FirstDifference(const std::string& actual, const std::string& expected);

// "" when the same names hold the same bytes (FilesBelow); else the first name one side
// lacks, or the first file whose bytes differ, with where they do.
std::string FirstDifference(const std::map<std::string, std::string>& actual,
                            const std::map<std::string, std::string>& expected);

}  // namespace wyntest
