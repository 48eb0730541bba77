// The lines a text wraps into at a width: derived whenever they are needed, never stored
// beside the text. A line ends after a line feed or at the last break that fits; after a
// wrap the blanks that start the next line belong to no line.
#pragma once

#include "WYNTypes.h"

#include <vector>

class WYNFont;

class WYNWrappedLines {
public:
    // The start of every line of text (at least one: the empty text has one line, and a
    // text that ends with a line feed has an empty last line).
    static std::vector<int> LineStarts(const WYNFont& font, int width, const WCHAR* text);

    // Moves a line start that follows a wrap past its blanks (space, ideographic space,
    // tab), adding them to count.
    static void SkipLineStartingBlanks(const WCHAR* text, int& position, int& count);

    static bool IsLineBlank(WCHAR c) { return c == u' ' || c == 0x3000 || c == u'\t'; }
};
