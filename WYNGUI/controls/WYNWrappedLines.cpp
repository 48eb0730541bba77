/*
 * Finds where each line of a text starts when it is wrapped at a width, letting the font choose
 * each break and skipping the blanks that follow a wrap.
 */
#include "WYNWrappedLines.h"

#include "WYNFont.h"

#include <string>

void WYNWrappedLines::SkipLineStartingBlanks(const WCHAR* text, int& position, int& count)
{
    while (text[position] && IsLineBlank(text[position]))
        ++position, ++count;
}

std::vector<int> WYNWrappedLines::LineStarts(const WYNFont& font, int width, const WCHAR* text)
{
    std::vector<int> starts{0};
    if (!text)
        return starts;
    const int length = int(std::char_traits<char16_t>::length(text));
    int p = 0;
    while (p < length) {
        int n = font.GetMaxWordOffset(width, text + p, 0);
        if (n == 0) {
            // 0 also answers a first unit wider than the line: that unit goes alone.
            int w = 0;
            for (int i = p; i < length && w <= width; ++i)
                w += text[i] == u'\t' ? font.TabAdvance(w) : font.GetCharWidth(text[i]);
            // Everything left fits, so it is the last line and needs no start of its own.
            if (w <= width)
                break;
            n = 1;
        }
        // Only a line that ends by wrapping, not by a line feed, drops the blanks that follow it.
        const bool wrapped = text[p + n - 1] != u'\n';
        p += n;
        if (wrapped)
            SkipLineStartingBlanks(text, p, n);
        // A wrap that reaches the end adds no empty line; a final line feed does.
        if (p > length || (wrapped && p == length))
            break;
        starts.push_back(p);
    }
    return starts;
}
