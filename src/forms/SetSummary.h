#pragma once

#include "platform/SummaryView.h"
#include "records/SetReport.h"

#include <cstddef>
#include <string>

namespace quillet {

// Items of each list of the set summary window, and lines of each group; the rest
// are counted.
inline constexpr std::size_t kSummaryListLimit = 100;

// The last line of the counts while the window is brought up to date with the files.
inline constexpr const char* kSummaryUpdating =
    "Bringing the summary up to date with the set's files...";

// What the set summary window shows for a report of the set whose description file
// is dscPath. A report that could not be made shows why instead.
SummaryContent MakeSummaryContent(const std::string& dscPath, const SetReport& report,
                                  const SetReportResult& result);

} // namespace quillet
