/*
 * Cuts a script line into words in one pass from left to right, with i as the only position. Each
 * round skips blanks, then takes a bare word up to the next blank or a quoted word with its
 * escapes decoded. Malformed quoting throws, so the caller gets no partial list.
 */
#include "drive/ScriptWords.h"

#include "platform/headless/HeadlessPlatform.h"

namespace quillet {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            break;
        // Only before the first word: in "a #b" the second word is "#b".
        if (words.empty() && line[i] == '#')
            break; // a comment line
        // A quote inside a bare word is an ordinary character, so ab"c is one word.
        if (line[i] != '"') {
            const std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i]))
                ++i;
            words.emplace_back(line.substr(start, i - start));
            continue;
        }
        ++i;
        std::string word;
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                word += c;
                continue;
            }
            // A backslash that ends the line leaves closed false, so it is reported as an unclosed
            // word.
            if (i == line.size())
                break;
            const char escaped = line[i++];
            switch (escaped) {
            case '"':
            case '\\':
                word += escaped;
                break;
            case 't':
                word += '\t';
                break;
            case 'r':
                word += '\r';
                break;
            case 'n':
                word += '\n';
                break;
            default:
                throw ScriptError(std::string("unknown escape \\") + escaped + " in a quoted word");
            }
        }
        if (!closed)
            throw ScriptError("a quoted word is not closed");
        if (i < line.size() && !IsBlank(line[i]))
            throw ScriptError("a blank must follow a quoted word");
        // Reached for "" as well, which gives an empty word.
        words.push_back(std::move(word));
    }
    return words;
}

} // namespace quillet
