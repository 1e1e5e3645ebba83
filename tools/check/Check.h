#pragma once

#include "records/SetReport.h"

#include <ostream>
#include <string>
#include <vector>

namespace quillet {

inline constexpr const char* kCheckProgram = "quillet-check";

// Exit statuses of the check.
inline constexpr int kCheckClean = 0;    // nothing to fix
inline constexpr int kCheckNotClean = 1; // conflicts, damaged records or stale codes
inline constexpr int kCheckFailed = 2;   // wrong usage, or a file that cannot be read

// Items of each list shown, and lines of each group; the rest are counted.
inline constexpr std::size_t kCheckListLimit = 20;

// The files a report was made of, as the user named them.
struct CheckedFiles {
    std::string dsc;
    std::string trn;
    std::string exp;
};

// The report as text a person reads. brief leaves out the values that no description
// gives.
void WriteReportText(const SetReport& report, const CheckedFiles& files, std::ostream& out,
                     bool brief = false);
// The report as one JSON object, for scripts.
void WriteReportJson(const SetReport& report, const CheckedFiles& files, std::ostream& out,
                     bool brief = false);

std::string CheckUsageText();

// Runs the program on the arguments after its name; returns the exit status.
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace quillet
