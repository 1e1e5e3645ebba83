#pragma once

#include "Import.h"
#include "TableDesign.h"

#include "common/Options.h"

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace quillet {

// What the command line of quillet-import asks for.
struct ImportCommandLine {
    OptionLine read; // help, version, a wrong command line, the options as given
    ImportOptions options;
    bool define = false; // make the description file from the table first
    DesignOptions design;
    std::string dscPath;
    std::string csvPath;
};

// Reads the arguments that follow the program's name.
ImportCommandLine ParseImportCommandLine(const std::vector<std::string>& args);

std::string ImportUsageText();

// Runs the program: summarises on out, reports on err, and returns the exit status. A
// table named "-" is read from in.
int RunImportCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                         std::istream& in = std::cin);

} // namespace quillet
