#include "Export.h"

#include "ArffWriter.h"
#include "CsvWriter.h"
#include "common/ParameterValues.h"

#include "records/ExperimentRecord.h"
#include "records/ValueCoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

namespace quillet {

namespace {
std::ostream& Report(std::ostream& err, const std::string& path) {
    return err << kExportProgram << ": " << path << ": ";
}

std::string ParameterTitle(const ParameterRecord& record, int slot) {
    return std::string("parameter ") + ParameterLabels[slot] + " (\"" +
           Printable(NameText(record)) + "\")";
}
} // namespace

std::vector<ExportColumn> ExportColumns(const ParameterTable& parameters, bool codes) {
    std::vector<ExportColumn> columns;
    for (int k = 0; k < kParameterSlots; ++k) {
        const ParameterRecord& record = parameters[static_cast<std::size_t>(k)];
        if (IsFreeSlot(record))
            continue;
        ExportColumn column{k, NameText(record), {}};
        for (const ParameterValue& value : ParameterValues(record))
            column.values.push_back(codes ? ParameterLabels[k] + std::string(1, value.symbol)
                                          : value.text);
        columns.push_back(std::move(column));
    }
    return columns;
}

bool SetExport::Open(std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const std::string& path : {m_dscPath, m_experimentPath}) {
        if (fs::is_directory(path, error)) {
            Report(err, path) << "is a folder, not a file\n";
            return false;
        }
    }
    File dsc;
    if (!dsc.Open(m_dscPath, OpenMode::Read) || !LoadParameterTable(m_dscPath, m_parameters)) {
        Report(err, m_dscPath) << "cannot be read\n";
        return false;
    }
    const std::int64_t size = dsc.Size();
    if (size != kDescriptionFileSize)
        Report(err, m_dscPath) << "note: " << size << " bytes where a description file has "
                               << kDescriptionFileSize
                               << (size < kDescriptionFileSize ? "; the missing slots are free\n"
                                                               : "; the rest is ignored\n");
    if (!m_experiments.Open(m_experimentPath, OpenMode::Read)) {
        Report(err, m_experimentPath) << "cannot be read\n";
        return false;
    }
    return true;
}

int SetExport::Write(std::ostream& out, std::ostream& err) {
    const bool training = m_options.kind == SetKind::Training;
    const std::vector<ExportColumn> columns = ExportColumns(m_parameters, m_options.codes);
    // The column of each slot (-1 for a free one) and the values it offers.
    std::array<int, kParameterSlots> columnOf;
    columnOf.fill(-1);
    std::vector<std::size_t> valueCount(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columnOf[static_cast<std::size_t>(columns[c].slot)] = static_cast<int>(c);
        valueCount[c] = columns[c].values.size();
    }

    std::unique_ptr<TableWriter> writer;
    if (m_options.format == ExportFormat::Arff) {
        for (const ExportColumn& column : columns)
            if (!ArffWriter::Keeps(column))
                Report(err, m_dscPath)
                    << "note: "
                    << ParameterTitle(m_parameters[static_cast<std::size_t>(column.slot)],
                                      column.slot)
                    << " offers no values and is left out of the attributes\n";
        writer = std::make_unique<ArffWriter>(
            out, std::filesystem::path(m_experimentPath).stem().string());
    } else {
        writer = std::make_unique<CsvWriter>(out);
    }
    writer->Begin(columns, training);

    bool skipped = false;
    const int count = CountExperimentRecords(m_experiments);
    const std::int64_t stray = m_experiments.Size() - count * kRecordSize;
    ExperimentRecord record{};
    std::vector<int> cells(columns.size());
    for (int r = 0; r < count && out; ++r) {
        const int number = r + 1;
        if (!ReadExperimentRecord(m_experiments, r, record)) {
            Report(err, m_experimentPath) << "record " << number << " cannot be read\n";
            return kExportFailed;
        }
        std::fill(cells.begin(), cells.end(), -1);
        for (int k = 0; k < kCells; ++k) {
            const ExperimentCell& cell = record.cells[k];
            if (IsEmptyCode(cell))
                continue;
            const std::string code = CodeText(cell);
            const int column = columnOf[static_cast<std::size_t>(k)];
            std::string problem;
            if (code.size() != 3) {
                problem = "is not a value code";
            } else if (code.compare(0, 2, ParameterLabels[k]) != 0) {
                problem = std::string("does not begin with its cell's label ") + ParameterLabels[k];
            } else if (column < 0) {
                problem = std::string("belongs to slot ") + ParameterLabels[k] +
                          ", which holds no parameter";
            } else {
                const auto symbol = std::find(ValueSymbols.begin(), ValueSymbols.end(), code[2]);
                const auto value = static_cast<std::size_t>(symbol - ValueSymbols.begin());
                if (value < valueCount[static_cast<std::size_t>(column)])
                    cells[static_cast<std::size_t>(column)] = static_cast<int>(value);
                else
                    problem = "names no value of " +
                              ParameterTitle(m_parameters[static_cast<std::size_t>(k)], k);
            }
            if (!problem.empty()) {
                Report(err, m_experimentPath)
                    << "record " << number << ", cell " << ParameterLabels[k] << ": code \""
                    << Printable(code) << "\" " << problem << "; skipped\n";
                skipped = true;
            }
        }
        Assessment assessment = Assessment::Missing;
        if (training) {
            const std::int32_t stored = record.cells[0].assessment;
            if (stored == kPositive) {
                assessment = Assessment::Positive;
            } else if (stored == kNegative) {
                assessment = Assessment::Negative;
            } else {
                Report(err, m_experimentPath)
                    << "record " << number << ": assessment " << stored
                    << " is neither positive (3) nor negative (2); its class is left missing\n";
                skipped = true;
            }
        }
        writer->Row(cells, assessment);
    }
    if (stray > 0) {
        Report(err, m_experimentPath)
            << "the last " << stray << " bytes do not make a whole record and are ignored\n";
        skipped = true;
    }
    return skipped ? kExportSkipped : kExportClean;
}

} // namespace quillet
