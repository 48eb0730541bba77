// The word rules of the tools' source files (wynpack's product description, wynrc's
// resource source), so a line means the same to both:
//
//   - words are separated by blanks (space, tab; a carriage return at the end is dropped);
//   - "#" at the start of a word, outside quotes, starts a comment to the end of the line;
//   - double quotes group blanks into a word and may stand anywhere in it
//     (name="Demo Product" is one word: name=Demo Product);
//   - inside quotes, \" is a quote, \\ a backslash and \uXXXX the character XXXX (hex,
//     not a surrogate); any other backslash stands for itself, so Windows paths need no
//     doubling.
#pragma once

#include <string>
#include <vector>

namespace wyntool {

// Splits one line into words (UTF-8); false with a message when a quote is not closed or
// an escape is malformed.
bool SplitSourceLine(const std::string& line, std::vector<std::string>& words, std::string& error);

// The text with every byte that is not printable UTF-8 shown as \xHH, for messages that
// quote a bad input.
std::string Printable(const std::string& text);

// The text as one quoted word that SplitSourceLine reads back unchanged: quotes,
// backslashes and control characters escaped.
std::string QuoteWord(const std::string& text);

// The word of `known` that `word` is most likely a slip for: at most one edit (a letter
// added, dropped or changed, two letters swapped; case aside) from a known word of up to
// four letters, two from a longer one. Empty when none is that close.
std::string NearestWord(const std::string& word, const std::vector<std::string>& known);

}  // namespace wyntool
