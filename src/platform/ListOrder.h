#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The order of a sorted list box and its prefix search, shared by every platform so
// that a list shows the same order everywhere. Texts are compared byte by byte after
// turning the ASCII letters A-Z into a-z; other bytes compare by their unsigned value.

// Negative, zero or positive as a sorts before, the same as or after b.
int CompareListText(std::string_view a, std::string_view b);

// Where a new entry goes in a sorted list: after every entry that compares less than or
// equal to it, so entries that compare equal keep the order in which they were added.
int SortedInsertPosition(const std::vector<std::string>& entries, std::string_view text);

// True when text begins with prefix, compared without regard to case. Every text begins
// with the empty prefix.
bool HasListPrefix(std::string_view text, std::string_view prefix);

// The first entry after position after that begins with prefix, going round from the
// end to the top; after = -1 (or any position outside the list) searches from the top.
// Returns -1 when no entry begins with it.
int FindListPrefix(const std::vector<std::string>& entries, int after, std::string_view prefix);

} // namespace quillet
