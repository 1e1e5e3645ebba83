#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillet {

// Runs the program's start-up, main form and dialogs on the headless platform and
// carries out the user actions of the script lines, one line per action on the topmost
// window. Writes the transcript to out; when a line cannot be carried out, writes
// "error: line N: WHAT" to err and returns 1. Returns 0 when the main form closed or
// the script ended (after writing "end").
int RunScript(const std::vector<std::string>& lines, std::ostream& out, std::ostream& err);

// The lines of a script text; a carriage return before a line feed is dropped.
std::vector<std::string> SplitLines(const std::string& text);

} // namespace quillet
