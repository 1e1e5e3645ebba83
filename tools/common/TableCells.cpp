#include "TableCells.h"

#include <cctype>
#include <filesystem>

namespace quillet {

SetKind KindFromPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".trn" ? SetKind::Training : SetKind::Recognition;
}

const char* AssessmentWord(Assessment assessment) {
    switch (assessment) {
    case Assessment::Positive:
        return kPositiveWord;
    case Assessment::Negative:
        return kNegativeWord;
    case Assessment::Missing:
        break;
    }
    return "";
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string field = "\"";
    for (char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    field += '"';
    return field;
}

namespace {
// The length of the well-formed UTF-8 sequence of several bytes at text[at], or 0.
std::size_t Utf8Sequence(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}
} // namespace

std::string Printable(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string printable;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            printable += '\\';
            printable += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            printable += c;
        } else if (const std::size_t length = byte >= 0x80 ? Utf8Sequence(text, at) : 0) {
            printable.append(text, at, length);
            at += length - 1;
        } else {
            printable += "\\x";
            printable += kHex[byte >> 4];
            printable += kHex[byte & 0x0F];
        }
    }
    return printable;
}

} // namespace quillet
