// The file dialogs' filter lists: NUL-terminated UTF-16 strings read in pairs (a display
// name, then a pattern such as "*.txt;*.text"), ending with an empty string.
#pragma once

#include "WYNTypes.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Units of the dialog's copy of a filter list, terminators included.
constexpr size_t kFilterListUnits = 5000;

// Copies the list up to its final empty string into size units. Only whole pairs are
// copied: a list too long loses its last pairs rather than ending inside one. An empty
// list gives two zero units. Returns the units written; 0 (nothing written) when size is
// below 2.
size_t fltcpy(WCHAR* dest, size_t size, const WCHAR* source);

using WYNFilterPair = std::pair<std::u16string, std::u16string>;
std::vector<WYNFilterPair> WYNParseFilterList(const WCHAR* list);

// The name without its last "(" and what follows when that "(" opens a mask.
std::u16string WYNFilterPopupName(const std::u16string& name);
// The pattern's first extension (first "." up to ";"); "" when the pattern has no ".".
std::u16string WYNFilterFirstExtension(const std::u16string& pattern);
// The text from the last "." of a path or name; "" when there is none.
std::u16string WYNPathExtension(const std::u16string& path);

// A saved name keeps its extension only when a mask of the pattern is exactly that
// extension; otherwise the pattern's first extension is appended (never ".*").
std::u16string WYNApplySaveExtension(const std::u16string& path, const std::u16string& pattern);
// A name moved to another filter: its extension (or none) becomes the pattern's first.
std::u16string WYNReplaceExtension(const std::u16string& name, const std::u16string& pattern);
// The open dialog shows a file whose extension matches a mask ignoring case, and every
// file when a mask is ".*".
bool WYNFilterShowsFile(const std::u16string& path, const std::u16string& pattern);
