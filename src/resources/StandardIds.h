#pragma once

#include <cstddef>
#include <string_view>

namespace quillet {

// Identifiers the toolkit gives fixed meanings.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;       // controls without an id of their own
inline constexpr int kCommandHelp = 57670; // the application's standard help command
inline constexpr int kApplicationIcon = 128;

// An id of a window and the name by which the scripts of quillet-drive call it.
struct NamedId {
    int id;
    std::string_view name;
};

// The commands every dialog box takes: OK and Cancel (Enter and Escape).
inline constexpr NamedId kDialogCommandNames[] = {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};

// Whether no two entries of names share an id.
template <std::size_t N> constexpr bool IdsDiffer(const NamedId (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (names[i].id == names[j].id)
                return false;
    return true;
}

// Whether no two entries of names share a name, whatever the case and blanks: the
// scripts call them that way.
template <std::size_t N> constexpr bool NamesDiffer(const NamedId (&names)[N]) {
    auto folded = [](std::string_view name, std::size_t& at) {
        while (at < name.size() && (name[at] == ' ' || name[at] == '\t'))
            ++at;
        if (at == name.size())
            return '\0';
        const char c = name[at++];
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j) {
            std::size_t a = 0;
            std::size_t b = 0;
            char x = 0;
            char y = 0;
            do {
                x = folded(names[i].name, a);
                y = folded(names[j].name, b);
            } while (x == y && x != '\0');
            if (x == y)
                return false;
        }
    return true;
}

} // namespace quillet
