// The expansion state of a tree of lines as a vector of integers: the number of lines,
// then for each line 1 (expanded, followed at once by its own lines' state) or 0.
//
// Lines is any list with CountLines() and LineAt(index) giving a line pointer; a line has
// Expanded(), Expanded(bool) and Lines().
#pragma once

#include <cstddef>
#include <vector>

template <class Lines>
void GetListState(const Lines& lines, std::vector<int>& v)
{
    const int n = lines.CountLines();
    v.push_back(n);
    for (int i = 0; i < n; ++i) {
        const auto* line = lines.LineAt(i);
        v.push_back(line->Expanded() ? 1 : 0);
        if (line->Expanded())
            GetListState(line->Lines(), v);
    }
}

// Whether v, from index on, describes exactly this tree; index ends after its part.
template <class Lines>
bool TestListState(const Lines& lines, const std::vector<int>& v, size_t& index)
{
    const int n = lines.CountLines();
    if (index >= v.size() || v[index++] != n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (index >= v.size())
            return false;
        if (v[index++] != 0 && !TestListState(lines.LineAt(i)->Lines(), v, index))
            return false;
    }
    return true;
}

// Expands and collapses the lines as v says; a v that does not fit the tree changes
// nothing and answers false.
template <class Lines>
bool SetListState(Lines& lines, const std::vector<int>& v, size_t& index)
{
    if (index == 0) {
        size_t probe = 0;
        if (!TestListState(lines, v, probe))
            return false;
    }
    const int n = lines.CountLines();
    ++index;
    for (int i = 0; i < n; ++i) {
        auto* line = lines.LineAt(i);
        const bool expanded = v[index++] != 0;
        line->Expanded(expanded);
        if (expanded)
            SetListState(line->Lines(), v, index);
    }
    return true;
}
