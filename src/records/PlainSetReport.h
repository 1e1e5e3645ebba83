#pragma once

#include "SetReport.h"

#include <string>

namespace quillet {

// The same report as MakeSetReport, made the plain way: every set read whole into
// memory, every description kept in a map by its codes as text, every line kept. Slow
// and greedy, and there to check the fast report against.
SetReportResult MakePlainSetReport(const std::string& dscPath, const std::string& trnPath,
                                   const std::string& expPath, std::size_t limit,
                                   SetReport& report);

} // namespace quillet
