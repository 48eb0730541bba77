// The machine's font families and their style names, read once from the Font Manager and
// kept for the whole run.
//
// The system names fonts, not families with styles, so a family's name is worked out as
// the longest prefix all its fonts' full names share (counted in units, trailing blanks
// removed), and each font's style name is the rest of its full name ("Regular" when
// nothing is left). Fonts named "Times Roman", "Times Bold" give the family "Times" with
// the styles "Bold" and "Roman"; "Avenir Book" and "Avenir Black" give "Avenir B" with
// "lack" and "ook".
#pragma once

#include "WYNString.h"
#include "WYNTypes.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class WYNFontList {
public:
    // Style name to the system's font identifier, and family name to its styles; both in
    // unit order.
    typedef std::map<WYNString, uint32_t> StyleMap;
    typedef std::map<WYNString, StyleMap> FamilyMap;
    typedef std::vector<std::pair<WYNString, uint32_t>> FontNames;

    // Adds the family of fonts (full name, identifier), in the order the system lists
    // them. A later font with the same style name replaces an earlier one.
    static void AddFamily(FamilyMap& families, const FontNames& fonts);

    // The cache of the machine's families, filled on first use.
    static const FamilyMap& Families();
};

// Fills the family cache when it is not yet filled.
void GetFontFamilies();
// The number of leading units a and b have in common.
int FindPrefix(const WYNString& a, const WYNString& b);
// Appends every family name, in the cache's order; the list is not emptied first.
void WYNGetFontList(std::vector<WYNString>& families);
// The family's style names in the cache's order; empty for a family not in the cache.
std::vector<WYNString> WYNGetMacFontStyles(const WYNString& family);
