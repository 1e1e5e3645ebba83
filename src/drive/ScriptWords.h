#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The words of one script line. Words are separated by blanks (spaces and tabs); a word
// that begins with a double quote runs to the next unescaped quote and may hold blanks,
// with \" \\ \t \r \n standing for a quote, a backslash, a tab, a carriage return and a
// line feed. A comment line (first non-blank character #) and a blank line have no
// words. Throws ScriptError for an unclosed quote or an unknown escape.
std::vector<std::string> SplitWords(std::string_view line);

} // namespace quillet
