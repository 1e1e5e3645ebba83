#pragma once

#include "Export.h"

#include "common/Options.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillet {

// What the command line asks for.
struct CommandLine {
    OptionLine read; // help, version, a wrong command line, the options as given
    ExportOptions options;
    std::string outputPath; // empty: the standard output
    std::string dscPath;
    std::string experimentPath;
};

// Reads the arguments that follow the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

// Runs the program: writes the table to out (or to the file of -o), reports on err,
// and returns the exit status.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace quillet
