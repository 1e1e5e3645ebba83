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

// What a cell holds for a value.
enum class CellForm {
    Names,     // the value as a person reads it: YES, NO, [low, high)
    Codes,     // the stored value code, such as 07b
    Midpoints, // a subrange as the number in its middle; YES and NO as names
};

struct ExportOptions {
    ExportFormat format = ExportFormat::Csv;
    CellForm cells = CellForm::Names;
    SetKind kind = SetKind::Recognition;
};

// The columns of the table: one per used slot, in slot order. With Midpoints a
// parameter whose values are all subranges with finite bounds is numeric; every other
// keeps the names of its values.
std::vector<ExportColumn> ExportColumns(const ParameterTable& parameters, CellForm cells);

// The midpoints of the subranges of record when its values are subranges alone and
// every midpoint is a finite number; empty otherwise.
std::vector<double> SubrangeMidpoints(const ParameterRecord& record);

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
