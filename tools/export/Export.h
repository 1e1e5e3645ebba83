#pragma once

#include "TableWriter.h"

#include "records/File.h"
#include "records/ParameterRecord.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quillet {

enum class ExportFormat { Csv, Arff };

// Exit statuses of the export.
inline constexpr int kExportClean = 0;   // every record written whole
inline constexpr int kExportSkipped = 1; // some codes or assessments were reported and left out
inline constexpr int kExportFailed = 2;  // wrong usage, or a file could not be read or written

inline constexpr const char* kExportProgram = "quillet-export";

// Problems of one kind reported one by one; the rest are counted.
inline constexpr std::int64_t kReportedProblems = 20;

struct ExportOptions {
    ExportFormat format = ExportFormat::Csv;
    bool codes = false; // cells hold the value codes instead of the value texts
    SetKind kind = SetKind::Recognition;
};

// The columns of the table: one per used slot, in slot order.
std::vector<ExportColumn> ExportColumns(const ParameterTable& parameters, bool codes);

// Exports one experiment set with the parameters of its description file. Open reads
// the description file and opens the experiment file; Write then streams the records
// to out. Both report on err, each line beginning with the program's name.
class SetExport {
public:
    SetExport(std::string dscPath, std::string experimentPath, ExportOptions options)
        : m_dscPath(std::move(dscPath)), m_experimentPath(std::move(experimentPath)),
          m_options(options) {}

    // False, after a report, when either file cannot be read.
    bool Open(std::ostream& err);
    // Returns the exit status: kExportClean, kExportSkipped, or kExportFailed when the
    // experiment file could not be read to its end.
    int Write(std::ostream& out, std::ostream& err);

private:
    std::string m_dscPath;
    std::string m_experimentPath;
    ExportOptions m_options;
    ParameterTable m_parameters{};
    File m_experiments;
};

} // namespace quillet
