#pragma once

#include "Import.h"
#include "TableDesign.h"

#include <ostream>
#include <string>

namespace quillet {

// Makes a new description set whose parameters the columns of the table at csvPath
// give (the description file must not exist yet), then imports the table's rows into
// its training set when the table has a class column, else into its recognition set.
// With options.dryRun it tells the parameters and creates nothing. Nothing is created
// when the table cannot give the parameters, nor when its rows are refused. Returns
// the exit status.
int DefineFromTable(const std::string& dscArgument, const std::string& csvPath,
                    const DesignOptions& design, ImportOptions options, std::ostream& out,
                    std::ostream& err);

} // namespace quillet
