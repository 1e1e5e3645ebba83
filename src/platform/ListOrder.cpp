#include "platform/ListOrder.h"

#include <cstddef>

namespace quillet {

namespace {

unsigned char Fold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// The first entry after position after that match accepts, going round from the end to
// the top; after outside the list starts at the top. -1 when none does.
template <typename Match>
int FindFrom(const std::vector<std::string>& entries, int after, Match match) {
    const int count = static_cast<int>(entries.size());
    const int start = after >= 0 && after < count ? after + 1 : 0;
    for (int step = 0; step < count; ++step) {
        const int pos = (start + step) % count;
        if (match(entries[static_cast<std::size_t>(pos)]))
            return pos;
    }
    return -1;
}

} // namespace

int CompareListText(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = Fold(a[i]);
        const unsigned char y = Fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int SortedInsertPosition(const std::vector<std::string>& entries, std::string_view text) {
    // Binary search for the first entry that sorts after text.
    std::size_t low = 0;
    std::size_t high = entries.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (CompareListText(entries[middle], text) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return static_cast<int>(low);
}

bool HasListPrefix(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size())
        return false;
    return CompareListText(text.substr(0, prefix.size()), prefix) == 0;
}

int FindListPrefix(const std::vector<std::string>& entries, int after, std::string_view prefix) {
    return FindFrom(entries, after,
                    [prefix](const std::string& entry) { return HasListPrefix(entry, prefix); });
}

} // namespace quillet
