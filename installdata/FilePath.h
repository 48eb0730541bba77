// One name or path of a configuration list.
#pragma once

#include "FixedText.h"

struct FilePath {
    FixedText<260> path;

    FilePath() = default;
    FilePath(const char* text) : path(text) {}
    // Letter case counts.
    bool operator==(const FilePath& other) const { return path == other.path; }
};
