/*
 * Converts single cells and numbers between their stored form and the text of tables and reports.
 * The functions keep no state; QuotedCell builds on Printable, and ParseAssessmentWord on
 * AsciiLower.
 */
#include "TableCells.h"

#include "records/ExperimentRecord.h"
#include "records/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quillet {

bool ParseAssessmentWord(std::string_view cell, int& assessment) {
    if (cell.empty()) {
        assessment = UNSET;
        return true;
    }
    // The longest words read, positive and negative, have 8 letters, so a longer cell cannot match
    // and is refused before it is copied.
    if (cell.size() > 8)
        return false;
    const std::string word = AsciiLower(cell);
    if (word == AssessmentWord(Assessment::Positive) || word == "pos" || word == "+" ||
        word == "1") {
        assessment = kPositive;
        return true;
    }
    if (word == AssessmentWord(Assessment::Negative) || word == "neg" || word == "-" ||
        word == "0") {
        assessment = kNegative;
        return true;
    }
    return false;
}

std::string CsvField(const std::string& text) {
    // Text that needs no quotes is returned unchanged. Otherwise say "hi" becomes "say ""hi""",
    // each inner quote written twice.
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

std::string Printable(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string printable;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            printable += '\\';
            printable += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            // Utf8Length is asked only for bytes from 0x80 up, and 0 sends the byte on to the \xNN
            // branch. On success the loop's own ++at accounts for the last byte, hence length - 1
            // below.
            printable += c;
        } else if (const std::size_t length = byte >= 0x80 ? Utf8Length(text.substr(at)) : 0) {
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

std::string PlainNumber(double value) {
    // Eleven significant digits and the decimal exponent of the first one, written out
    // with a point where the exponent puts it.
    char scientific[64];
    // One digit before the point and ten after it make the eleven. The loop below keeps digits
    // alone, so neither the sign nor the locale's decimal mark gets into them.
    std::snprintf(scientific, sizeof scientific, "%.10e", value);
    std::string digits;
    for (const char* p = scientific; *p != '\0' && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const char* e = std::strchr(scientific, 'e');
    // Stops zero here, so that -0.0 does not reach the sign added at the end.
    if (e == nullptr || digits.find_first_not_of('0') == std::string::npos)
        return "0";
    const int exponent = std::atoi(e + 1);
    std::string plain;
    // For 0.00375 the exponent is -3: two zeros go between "0." and the digits 37500000000, and
    // the trimming below leaves 0.00375.
    if (exponent < 0) {
        plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // For 1234.5 the exponent is 3, so the point follows the fourth digit. For 1e12 it follows
        // the thirteenth, and two zeros are added to the eleven digits.
        const auto point = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() < point)
            digits.append(point - digits.size(), '0');
        plain = digits.substr(0, point);
        if (point < digits.size())
            plain += "." + digits.substr(point);
    }
    // Zeros are trimmed only behind a point; without this test 100 would shrink to 1.
    if (plain.find('.') != std::string::npos) {
        plain.erase(plain.find_last_not_of('0') + 1);
        if (plain.back() == '.')
            plain.pop_back();
    }
    return (value < 0 ? "-" : "") + plain;
}

std::string QuotedCell(std::string_view cell) {
    // Characters, not bytes: a cut never falls inside a character of UTF-8.
    std::size_t characters = 0;
    std::size_t end = 0;
    while (end < cell.size()) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. The loop stops at
        // the first byte of character 61, so a cell of exactly 60 is shown whole.
        if ((static_cast<unsigned char>(cell[end]) & 0xC0) != 0x80 &&
            ++characters > kQuotedCharacters)
            break;
        ++end;
    }
    if (end == cell.size())
        return "\"" + Printable(cell) + "\"";
    return "\"" + Printable(cell.substr(0, end)) + "\"... (" + std::to_string(cell.size()) +
           " bytes)";
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string CommandLineError(const char* program, const std::string& error) {
    return std::string(program) + ": " + error + "\nTry '" + program + " --help'.\n";
}

bool SameFile(const std::string& path, const std::string& other) {
    std::error_code error;
    // The error code form keeps a path that cannot be looked up from throwing; it then counts as
    // not the same.
    return std::filesystem::equivalent(path, other, error) && !error;
}

} // namespace quillet
