/*
 * Reads a set and feeds it, record by record, to a table writer. Open must succeed before Write is
 * called: it settles interrupted rewrites, loads the parameter table and leaves the experiment
 * file open. Write derives the columns from that table, writes the header, then decodes each
 * record into a row of value indexes, which the writer turns into text. Codes and assessments that
 * do not fit are reported and left empty, so one bad cell never costs a row.
 */
#include "Export.h"

#include "ArffWriter.h"
#include "CsvWriter.h"
#include "common/SetFiles.h"
#include "common/SetRecovery.h"
#include "common/TableCells.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterValues.h"
#include "records/ValueCoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace quillet {

namespace {
// Writes only the start of a line; the caller continues the returned stream and ends the line
// itself.
std::ostream& Report(std::ostream& err, const std::string& path) {
    return err << kExportProgram << ": " << path << ": ";
}

// The slot picks the label and has to be the one the record came from. Printable keeps control
// characters in a stored name out of the report.
std::string ParameterTitle(const ParameterRecord& record, int slot) {
    return std::string("parameter ") + ParameterLabels[slot] + " (\"" +
           Printable(NameText(record)) + "\")";
}
} // namespace

// All or nothing: one value that is no subrange, or one midpoint that is not finite, gives an
// empty list, and the column then keeps its names. For the subrange [2.50, 5.00) the sum is 1.25 +
// 2.50 = 3.75. A parameter that offers no values gives an empty list too.
std::vector<double> SubrangeMidpoints(const ParameterRecord& record) {
    std::vector<double> midpoints;
    for (const ParameterValue& value : OfferedValues(record, ValueList::Stored)) {
        if (value.kind != ParameterValue::Kind::Subrange)
            return {};
        // Halves first, so that bounds near the largest double do not overflow.
        const double midpoint = SubrangeBound(record, value.subrange) / 2 +
                                SubrangeBound(record, value.subrange + 1) / 2;
        if (!std::isfinite(midpoint))
            return {};
        midpoints.push_back(midpoint);
    }
    return midpoints;
}

std::vector<ExportColumn> ExportColumns(const ParameterTable& parameters, CellForm cells) {
    std::vector<ExportColumn> columns;
    for (int k = 0; k < kParameterSlots; ++k) {
        const ParameterRecord& record = parameters[static_cast<std::size_t>(k)];
        // Free slots get no column, so a column's position and its slot number can differ;
        // column.slot keeps the link.
        if (IsFreeSlot(record))
            continue;
        // The names are filled in first and replaced in place for the other forms. Position v must
        // go on meaning value v, because Write stores the decoded value as the index into this
        // list.
        ExportColumn column{k, NameText(record), ValueNames(record)};
        if (cells == CellForm::Codes) {
            for (std::size_t v = 0; v < column.values.size(); ++v)
                column.values[v] = ValueCode(k, static_cast<int>(v));
        } else if (cells == CellForm::Midpoints) {
            // Relies on the midpoints and the names running over the same values in the same
            // order. Only a full set of midpoints makes the column numeric.
            const std::vector<double> midpoints = SubrangeMidpoints(record);
            if (!midpoints.empty()) {
                column.numeric = true;
                for (std::size_t v = 0; v < midpoints.size(); ++v)
                    column.values[v] = PlainNumber(midpoints[v]);
            }
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

bool SetExport::Open(std::ostream& err) {
    // A pipe or a device would keep the export waiting or reading for ever.
    for (const std::string& path : {m_dscPath, m_experimentPath}) {
        if (const std::string why = NotAFile(path); !why.empty()) {
            Report(err, path) << why << "\n";
            return false;
        }
    }
    // Has to come before the first read, since a file whose rewrite stopped half way may hold a
    // mixture of old and new bytes.
    if (!FinishInterruptedRewrites(kExportProgram, {m_dscPath, m_experimentPath}, err))
        return false;
    File dsc;
    // The file is opened here as well as loaded by path, because its size is needed for the note
    // below.
    if (!dsc.Open(m_dscPath, OpenMode::Read) || !LoadParameterTable(m_dscPath, m_parameters)) {
        Report(err, m_dscPath) << "cannot be read\n";
        return false;
    }
    const std::int64_t size = dsc.Size();
    // A wrong size is only worth a note: the table has been loaded by now and the export goes on
    // with it.
    if (size != kDescriptionFileSize)
        Report(err, m_dscPath) << "note: " << size << " bytes where a description file has "
                               << kDescriptionFileSize
                               << (size < kDescriptionFileSize ? "; the missing slots are free\n"
                                                               : "; the rest is ignored\n");
    // m_experiments stays open after this function; Write reads its records through it.
    if (!m_experiments.Open(m_experimentPath, OpenMode::Read)) {
        Report(err, m_experimentPath) << "cannot be read\n";
        return false;
    }
    return true;
}

int SetExport::Write(std::ostream& out, std::ostream& err) {
    const bool training = m_options.kind == SetKind::Training;
    const std::vector<ExportColumn> columns = ExportColumns(m_parameters, m_options.cells);
    const CodeDecoder decoder(m_parameters);
    // The column of each slot, -1 for a free one.
    std::array<int, kParameterSlots> columnOf;
    // The way back from slot to column. With slots 0 and 2 in use, slot 2 maps to column 1 and
    // slot 1 keeps -1.
    columnOf.fill(-1);
    for (std::size_t c = 0; c < columns.size(); ++c)
        columnOf[static_cast<std::size_t>(columns[c].slot)] = static_cast<int>(c);

    // A range that cannot be written as numbers is not silently written as names.
    if (m_options.cells == CellForm::Midpoints)
        for (const ExportColumn& column : columns) {
            const ParameterRecord& record = m_parameters[static_cast<std::size_t>(column.slot)];
            // A parameter without subranges, such as a plain Yes/No one, is expected to keep its
            // words and gets no note.
            if (!column.numeric && record.subrangeCount != UNSET && !column.values.empty())
                Report(err, m_dscPath)
                    << "note: " << ParameterTitle(record, column.slot)
                    << " keeps the names of its values: they are not all subranges with "
                       "finite bounds\n";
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
        // The relation is named after the experiment file without folder and ending:
        // data/trial.trn gives trial.
        writer = std::make_unique<ArffWriter>(
            out, std::filesystem::path(m_experimentPath).stem().string());
    } else {
        writer = std::make_unique<CsvWriter>(out);
    }
    // The attribute-relation files of the two sets have the same header, so that a model
    // learnt from the training set applies to the recognition set: there the class is
    // unknown in every row.
    const bool withClass = training || m_options.format == ExportFormat::Arff;
    writer->Begin(columns, withClass);

    // A set whose description file was edited after entry may have a bad code in every
    // record: the first few are reported one by one, the others counted.
    std::int64_t badCodes = 0;
    std::int64_t badAssessments = 0;
    // The records of an import that is under way or was stopped are not read: the
    // export writes the set as it stands when no import is half done.
    const FinishedPart finished = FinishedPartOf(m_experimentPath, m_experiments.Descriptor());
    TellUnfinished(err, kExportProgram, m_experimentPath, finished);
    // Only whole records count. If a record took 100 bytes, 1050 finished bytes would make 10
    // records and 50 stray bytes. The cap keeps the count within int, the type of the record
    // numbers.
    const int count = static_cast<int>(
        std::min<std::int64_t>(finished.size / kRecordSize, std::numeric_limits<int>::max()));
    const std::int64_t stray = finished.size - std::int64_t{count} * kRecordSize;
    ExperimentRecord record{};
    std::vector<int> cells(columns.size());
    // A failed output stream ends the loop early. Nothing is reported here: RunCommandLine tests
    // the stream after Write and turns that into a failure.
    for (int r = 0; r < count && out; ++r) {
        const int number = r + 1;
        // Unlike a bad code, an unreadable record ends the export, and RunCommandLine then removes
        // the partial output file.
        if (!ReadExperimentRecord(m_experiments, r, record)) {
            Report(err, m_experimentPath) << "record " << number << " cannot be read\n";
            return kExportFailed;
        }
        // The vector is reused for every record; without the reset, an empty cell would show the
        // value of an earlier row.
        std::fill(cells.begin(), cells.end(), -1);
        for (int k = 0; k < kCells; ++k) {
            const DecodedCode decoded = decoder.Decode(k, record.cells[k]);
            using Outcome = DecodedCode::Outcome;
            if (decoded.outcome == Outcome::Empty)
                continue;
            if (decoded.outcome == Outcome::Value) {
                // Rests on Value being the outcome only for a slot that has a column, since the -1
                // of a free slot is no index.
                cells[static_cast<std::size_t>(columnOf[static_cast<std::size_t>(k)])] =
                    decoded.value;
                continue;
            }
            // Counting goes on after the reports stop, for the summary below. If the limit were
            // 10, 14 bad codes would give ten lines and "and 4 more". The cell keeps its -1 and
            // comes out empty.
            if (++badCodes > kReportedProblems)
                continue;
            Report(err, m_experimentPath)
                << "record " << number << ", cell " << ParameterLabels[k] << ": code \""
                << Printable(CodeText(record.cells[k])) << "\" "
                << StaleCodeReason(decoded.outcome, k,
                                   Printable(NameText(m_parameters[static_cast<std::size_t>(k)])))
                << "; skipped\n";
        }
        Assessment assessment = Assessment::Missing;
        if (training) {
            // The assessment is taken from the record's first cell. In a recognition set it is not
            // looked at, so it stays Missing and raises no report.
            const std::int32_t stored = record.cells[0].assessment;
            assessment = AssessmentOf(stored);
            // The order of the test matters: the counter moves only for a record whose assessment
            // is missing. The row is still written, with its class left empty.
            if (assessment == Assessment::Missing && ++badAssessments <= kReportedProblems) {
                Report(err, m_experimentPath)
                    << "record " << number << ": assessment " << stored
                    << " is neither positive (3) nor negative (2); its class is left missing\n";
            }
        }
        writer->Row(cells, assessment);
    }
    if (badCodes > kReportedProblems)
        Report(err, m_experimentPath)
            << "and " << badCodes - kReportedProblems
            << " more codes that do not fit the description file; skipped\n";
    if (badAssessments > kReportedProblems)
        Report(err, m_experimentPath)
            << "and " << badAssessments - kReportedProblems
            << " more records with neither assessment; their class is left missing\n";
    if (stray > 0)
        Report(err, m_experimentPath)
            << "the last " << stray << " bytes do not make a whole record and are ignored\n";
    // Anything left out is enough for kExportSkipped, an interrupted import too, even when every
    // record that was read came out whole.
    return badCodes > 0 || badAssessments > 0 || stray > 0 || finished.interrupted ? kExportSkipped
                                                                                   : kExportClean;
}

} // namespace quillet
