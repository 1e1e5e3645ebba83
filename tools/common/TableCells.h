#pragma once

// What the companion tools agree on when a set becomes a table and a table a set:
// the assessment column and the words it reads, the quoting of a CSV field,
// and how a text from a file is shown in a report; and the small helpers of their
// command lines and reports.

#include "records/Assessment.h"
#include "records/SetPaths.h"

#include <string>
#include <string_view>

namespace quillet {

// The name of the column (and attribute) that holds the assessment; its words are
// AssessmentWord's.
inline constexpr const char* kAssessmentColumn = "assessment";

// The assessment of a record (kPositive, kNegative or UNSET) that a cell of the
// assessment column gives: positive, negative, pos, neg, +, -, 1 or 0 in any case;
// UNSET for an empty cell; false for anything else.
bool ParseAssessmentWord(std::string_view cell, int& assessment);

// A field of a comma-separated table: quoted, with its quotes doubled, when it holds
// a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// A text from a file, fit for a report: a backslash or a double quote after a
// backslash, well-formed UTF-8 as it is, and every other byte outside printable ASCII
// as \xNN.
std::string Printable(std::string_view text);

// A cell of a table as a report quotes it: in double quotes, as Printable shows it,
// and no more than its first kQuotedCharacters characters, with "..." after a cell
// that was cut.
inline constexpr std::size_t kQuotedCharacters = 60;
std::string QuotedCell(std::string_view cell);

// A finite number as a plain decimal for a table: at most 11 significant digits,
// never an exponent, no trailing zeros after the point, "0" for zero of either sign.
std::string PlainNumber(double value);

// The text with its letters A to Z in lower case and every other byte as it is.
std::string AsciiLower(std::string_view text);

// The report of a command line a tool cannot run: what is wrong, and where to look.
std::string CommandLineError(const char* program, const std::string& error);

// True when path and other name the same existing file.
bool SameFile(const std::string& path, const std::string& other);

} // namespace quillet
