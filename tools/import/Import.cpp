/*
 * Appends the rows of a CSV table to the training or the recognition set of a description file.
 * MatchHeader decides what each column gives, RowReader turns that decision into a reader of whole
 * rows, and ImportTable sends the table through it twice: once to collect every problem, once to
 * fill blocks of records and append them. Both passes share one RowReader and apply the same
 * tests, so a difference between them means that the table changed in between. The appended rows
 * are kept only once Commit succeeds at the very end.
 */
#include "Import.h"

#include "CsvReader.h"
#include "ParameterCells.h"
#include "common/SetFiles.h"

#include "common/SetRecovery.h"
#include "records/ExperimentRecord.h"
#include "records/ParameterValues.h"
#include "records/SetPaths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quillet {

namespace {

// The form in which names are compared when case and outer blanks do not matter: " Age " and "age"
// both give "age". Messages use the original text instead.
std::string Folded(std::string_view text) {
    return AsciiLower(TrimBlanks(text));
}

// Only exactly 1 takes the singular: 0 gives "0 cells", 1 gives "1 cell".
std::string Plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One error of the table: its row (1 for the header), its column (from 0; -1 for the
// row as a whole) and what is wrong.
struct Problem {
    std::int64_t row;
    int column;
    std::string text;
};

// The first errors in the order found (all of them for a limit of 0), and how many
// there were in all.
struct ProblemList {
    // count goes on rising after first is full, so the two differ once the limit is passed. With a
    // limit of 20 and 25 errors, first holds 20, count is 25, and the report ends with "and 5 more
    // errors".
    explicit ProblemList(int limit) : limit(limit) {}
    int limit;
    std::vector<Problem> first;
    std::int64_t count = 0;
    void Add(std::int64_t row, int column, std::string text) {
        if (limit == 0 || first.size() < static_cast<std::size_t>(limit))
            first.push_back({row, column, std::move(text)});
        ++count;
    }
};

// The columns of one table, ready to read its rows.
class RowReader {
public:
    // match is read only here, so it must be final before a RowReader is made. m_columns and
    // m_cells grow together: entry p of one is the table column, entry p of the other the reader
    // of its cells. If column 0 is the index, column 1 gives slot 4 and column 2 is ignored,
    // m_columns is {1} and m_cells has the one entry for slot 4.
    RowReader(const HeaderMatch& match, const ParameterTable& parameters, bool training,
              ParameterCells::Form form, const std::optional<ImportOptions::ClassWords>& classWords)
        : m_training(training), m_assessmentColumn(match.assessmentColumn),
          m_indexColumn(match.indexColumn), m_width(match.columns.size()), m_decoder(parameters),
          m_classWords(classWords) {
        ResetExperimentRecord(m_blank);
        for (std::size_t c = 0; c < match.columns.size(); ++c)
            if (match.columns[c].kind == ColumnTarget::Kind::Parameter) {
                const int slot = match.columns[c].slot;
                m_columns.push_back(static_cast<int>(c));
                m_cells.emplace_back(parameters[static_cast<std::size_t>(slot)], slot, m_decoder,
                                     form);
            }
        m_missing.assign(m_width, 0);
    }

    std::size_t Width() const { return m_width; }

    // Reads a row, the ordinal-th after the header (from 0), into record. Each problem
    // goes to report(column, text); true when there was none.
    template <class Report>
    bool Read(const std::vector<std::string_view>& fields, std::int64_t ordinal,
              ExperimentRecord& record, Report&& report) const {
        // Each row starts from the reset record, so a record used before carries nothing over, and
        // a missing cell keeps the reset state. fields must have Width() entries: they are indexed
        // below without a check.
        std::memcpy(&record, &m_blank, sizeof record);
        bool good = true;
        if (m_indexColumn >= 0) {
            const std::string_view cell =
                TrimBlanks(fields[static_cast<std::size_t>(m_indexColumn)]);
            // The comparison is by text, not by number: for ordinal 7 the cell "7" passes, while
            // "07" and "7.0" are refused. Bad rows count in the ordinal too, so one bad row does
            // not shift the index expected of the rows after it.
            if (cell != std::to_string(ordinal)) {
                report(m_indexColumn, QuotedCell(cell) + " is not the row index " +
                                          std::to_string(ordinal) +
                                          " that a first column without a name holds");
                good = false;
            }
        }
        // A cell that fails does not end the loop, so one call reports every faulty parameter cell
        // of the row. A missing cell is no problem here.
        for (std::size_t p = 0; p < m_cells.size(); ++p) {
            const int column = m_columns[p];
            const ParameterCells& cells = m_cells[p];
            ParameterCells::Reading reading =
                cells.Read(TrimBlanks(fields[static_cast<std::size_t>(column)]));
            if (reading.missing)
                continue;
            if (reading.failed) {
                report(column, std::move(reading.problem));
                good = false;
                continue;
            }
            // Exactly four bytes are copied, without a terminator, so Code has to supply at least
            // four.
            std::memcpy(record.cells[cells.Slot()].code, cells.Code(reading.value).data(), 4);
        }
        if (m_assessmentColumn >= 0) {
            const std::string_view cell =
                TrimBlanks(fields[static_cast<std::size_t>(m_assessmentColumn)]);
            int assessment = UNSET;
            // The class words must match the trimmed cell exactly, case included, and an empty
            // cell matches neither. They are tried before IsMissingCell, so a word that would
            // otherwise mean a missing value still gives its class.
            if (m_classWords) {
                if (!cell.empty() && cell == m_classWords->positive)
                    assessment = kPositive;
                else if (!cell.empty() && cell == m_classWords->negative)
                    assessment = kNegative;
                else if (!IsMissingCell(cell)) {
                    report(m_assessmentColumn,
                           QuotedCell(cell) + " is neither \"" + Printable(m_classWords->positive) +
                               "\" (positive) nor \"" + Printable(m_classWords->negative) +
                               "\" (negative)");
                    good = false;
                }
                // Told only while the row is good: a cell that is neither word has been reported
                // just above, and a row with an earlier problem is refused already.
                if (good && assessment == UNSET && m_training) {
                    report(m_assessmentColumn, "the cell gives no class: a training "
                                               "description needs positive or negative");
                    good = false;
                }
            } else if (!ParseAssessmentWord(cell, assessment)) {
                report(m_assessmentColumn,
                       QuotedCell(cell) + " is not an assessment (positive or negative)");
                good = false;
            } else if (assessment == UNSET && m_training) {
                report(m_assessmentColumn,
                       "the cell is empty: a training description needs positive or negative");
                good = false;
            }
            // The class of the whole row is kept in the first cell of the record, whichever slots
            // the table fills.
            if (m_training)
                record.cells[0].assessment = assessment;
        }
        return good;
    }

    // Counts the cells of a row that give no value, column by column.
    void CountMissing(const std::vector<std::string_view>& fields) {
        // Meant for rows of the full width, as the cells are indexed without a check. Rows of
        // another width are therefore missing from m_rowsCounted, the total that TellColumns
        // prints.
        ++m_rowsCounted;
        for (const int column : m_columns)
            if (IsMissingCell(TrimBlanks(fields[static_cast<std::size_t>(column)])))
                ++m_missing[static_cast<std::size_t>(column)];
        if (m_assessmentColumn >= 0 &&
            TrimBlanks(fields[static_cast<std::size_t>(m_assessmentColumn)]).empty())
            ++m_missing[static_cast<std::size_t>(m_assessmentColumn)];
    }

    // One line per column: what it gives, how its cells are read and how many of them
    // give no value.
    void TellColumns(const std::vector<std::string>& header, std::ostream& out) const {
        // header must be the one that the HeaderMatch was made from, since it is indexed up to
        // m_width. The position of a column in m_columns leads to its entry in m_cells; a column
        // that is not there is the assessment, the index or not read.
        for (std::size_t c = 0; c < m_width; ++c) {
            out << "column " << c + 1 << " " << QuotedCell(header[c]) << ": ";
            const auto p = std::find(m_columns.begin(), m_columns.end(), static_cast<int>(c));
            if (p != m_columns.end()) {
                const ParameterCells& cells =
                    m_cells[static_cast<std::size_t>(p - m_columns.begin())];
                out << "parameter " << ParameterLabels[cells.Slot()] << ", read as "
                    << cells.ReadAs();
            } else if (static_cast<int>(c) == m_assessmentColumn) {
                out << "the assessment";
            } else if (static_cast<int>(c) == m_indexColumn) {
                out << "the row index, not read\n";
                continue;
            } else {
                out << "not read\n";
                continue;
            }
            out << "; " << m_missing[c] << " of " << Plural(m_rowsCounted, "cell", "cells")
                << " missing\n";
        }
    }

private:
    bool m_training;
    int m_assessmentColumn;
    int m_indexColumn;
    std::size_t m_width;
    CodeDecoder m_decoder;
    // Without a value, the assessment cells are read by ParseAssessmentWord.
    std::optional<ImportOptions::ClassWords> m_classWords;
    // The reset record that Read copies as the start of each row.
    ExperimentRecord m_blank;
    std::vector<int> m_columns; // the table column of each parameter read
    std::vector<ParameterCells> m_cells;
    std::vector<std::int64_t> m_missing; // per column of the table
    std::int64_t m_rowsCounted = 0;
};

} // namespace

// Goes over the header three times: exact names, then folded names, then whatever is left. With
// parameters "Age" and "age" and the header "age,Age", the exact pass gives column 1 to the second
// parameter and column 2 to the first; folded names alone would have swapped them.
HeaderMatch MatchHeader(const std::vector<std::string>& header, const ParameterTable& parameters,
                        const std::string& classColumn) {
    HeaderMatch match;
    match.columns.resize(header.size());
    // used, names, foldedNames and taken share one index p, which is not the slot number. With
    // only slots 0 and 3 in use, used is {0, 3} and p = 1 stands for slot 3.
    std::vector<int> used;
    std::vector<std::string> names;
    std::vector<std::string> foldedNames;
    for (int k = 0; k < kParameterSlots; ++k)
        if (!IsFreeSlot(parameters[static_cast<std::size_t>(k)])) {
            used.push_back(k);
            names.push_back(NameText(parameters[static_cast<std::size_t>(k)]));
            foldedNames.push_back(Folded(names.back()));
        }
    std::vector<bool> taken(used.size(), false);
    std::vector<bool> matched(header.size(), false);
    // Setting matched[c] also ends the inner loop that called this, so a column takes one
    // parameter at most. taken[p] keeps later columns away from the same one.
    auto take = [&](std::size_t c, std::size_t p) {
        taken[p] = true;
        matched[c] = true;
        match.columns[c] = {ColumnTarget::Kind::Parameter, used[p]};
    };
    // Exact names first, so that a near name never takes the parameter of an exact one.
    for (std::size_t c = 0; c < header.size(); ++c)
        for (std::size_t p = 0; p < used.size() && !matched[c]; ++p)
            if (!taken[p] && names[p] == header[c])
                take(c, p);
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string folded = Folded(header[c]);
        for (std::size_t p = 0; p < used.size() && !matched[c]; ++p)
            if (!taken[p] && foldedNames[p] == folded)
                take(c, p);
    }
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (matched[c])
            continue;
        const int number = static_cast<int>(c) + 1;
        const std::string folded = Folded(header[c]);
        // A table whose only column has no name is not taken to have an index, since nothing would
        // be left to import; that column goes on to the tests below.
        if (c == 0 && folded.empty() && header.size() > 1) {
            match.indexColumn = 0;
            match.columns[c] = {ColumnTarget::Kind::Index, -1};
            continue;
        }
        // The folded header is compared with kAssessmentColumn as it stands, while a class column
        // named by the caller is folded first.
        if (classColumn.empty() ? folded == kAssessmentColumn : folded == Folded(classColumn)) {
            if (match.assessmentColumn < 0) {
                match.assessmentColumn = static_cast<int>(c);
                match.columns[c] = {ColumnTarget::Kind::Assessment, -1};
            } else {
                match.unmatched.push_back({number, header[c],
                                           "a second assessment column (column " +
                                               std::to_string(match.assessmentColumn + 1) +
                                               " is the first)"});
            }
            continue;
        }
        // If a parameter has this folded name, it must be taken already, as the folded pass would
        // have given a free one to this column. That is why the loop need not look at taken.
        std::string why = "no parameter has this name";
        for (std::size_t p = 0; p < used.size(); ++p)
            if (foldedNames[p] == folded) {
                why = "its parameter is already given by an earlier column";
                break;
            }
        match.unmatched.push_back({number, header[c], why});
    }
    return match;
}

int ImportTable(const std::string& dscArgument, const std::string& csvPath,
                const ImportOptions& options, std::ostream& out, std::ostream& err) {
    const DescriptionSet set = DeriveSetPaths(dscArgument);
    // Only the table goes by options.tableName; the files of the set are told by their paths.
    auto report = [&](const std::string& path) -> std::ostream& {
        const bool table = path == csvPath && !options.tableName.empty();
        return err << kImportProgram << ": " << (table ? options.tableName : path) << ": ";
    };

    // A pipe or a device would keep the import waiting or reading for ever.
    for (const std::string& path : {set.dscPath, csvPath, set.expPath, set.trnPath})
        if (const std::string why = NotAFile(path); !why.empty()) {
            report(path) << why << "\n";
            return kImportFailed;
        }
    // Has to come before the parameters are loaded, so that they are read from a description file
    // with no rewrite left half done.
    if (!FinishInterruptedRewrites(kImportProgram, {set.dscPath, set.trnPath, set.expPath}, err))
        return kImportFailed;
    ParameterTable parameters{};
    if (!LoadParameterTable(set.dscPath, parameters)) {
        report(set.dscPath) << "cannot be read\n";
        return kImportFailed;
    }
    // Without this, an import could append to the very file it is reading.
    for (const std::string& own : {set.dscPath, set.expPath, set.trnPath})
        if (SameFile(csvPath, own)) {
            report(csvPath) << "is a file of the set itself, not a table\n";
            return kImportFailed;
        }
    CsvReader csv;
    // A row or a cell past the longest read is refused whole: the file is no table.
    auto tooLong = [&] {
        report(csvPath) << "row " << csv.Row() << " is longer than "
                        << (CsvReader::kLongestRow >> 20) << " MiB or has a cell longer than "
                        << (CsvReader::kLongestCell >> 20) << " MiB; nothing was imported\n";
        return kImportFailed;
    };
    if (!csv.Open(csvPath)) {
        if (csv.TooLong())
            return tooLong();
        report(csvPath) << "cannot be read\n";
        return kImportFailed;
    }
    if (csv.Header().empty()) {
        report(csvPath) << "is empty: a table begins with a header line naming its columns\n";
        return kImportFailed;
    }

    HeaderMatch match =
        MatchHeader(csv.Header(), parameters, options.classWords ? options.classWords->column : "");
    if (match.indexColumn >= 0)
        report(csvPath) << "note: column 1 has no name: it is taken for the row index pandas "
                           "writes (0, 1, 2, ...) and left out\n";
    // Taken before the match is changed below. Without options.kind it alone picks the set: a
    // table with an assessment column goes to training, one without to recognition.
    const bool hasAssessment = match.assessmentColumn >= 0;
    const SetKind kind =
        options.kind ? *options.kind : (hasAssessment ? SetKind::Training : SetKind::Recognition);
    const bool training = kind == SetKind::Training;
    const std::string& setPath = training ? set.trnPath : set.expPath;
    if (training && !hasAssessment) {
        report(csvPath) << "has no column \""
                        << (options.classWords ? options.classWords->column : kAssessmentColumn)
                        << "\": a training set needs one (positive or negative)\n";
        err << kImportProgram << ": nothing was imported into " << setPath << "\n";
        return kImportRejected;
    }
    if (!training && hasAssessment) {
        // The column is reported as an error and then turned into an ignored one, so its cells are
        // not checked. It was added at the end of the list, so the sort restores column order:
        // with column 4 already unmatched and the assessment in column 2, the list 4, 2 becomes 2,
        // 4.
        match.unmatched.push_back({match.assessmentColumn + 1,
                                   csv.Header()[static_cast<std::size_t>(match.assessmentColumn)],
                                   "a recognition set stores no assessment"});
        match.columns[static_cast<std::size_t>(match.assessmentColumn)] = {};
        match.assessmentColumn = -1;
        std::sort(match.unmatched.begin(), match.unmatched.end(),
                  [](const auto& a, const auto& b) { return a.column < b.column; });
    }

    // First pass: every row is checked before anything is written.
    ProblemList problems(options.errorsShown);
    // The header is row 1, and unmatched columns are numbered from 1 while a Problem counts from
    // 0, hence the - 1. These go straight to problems and not into the rejects table, which holds
    // data rows.
    for (const HeaderMatch::Unmatched& column : match.unmatched)
        problems.Add(1, column.column - 1, column.why);
    RowReader rows(match, parameters, training,
                   options.codes ? ParameterCells::Form::Codes : ParameterCells::Form::Values,
                   options.classWords);
    // The rows with errors, as a table with a last column that tells what is wrong.
    std::ofstream rejects;
    if (!options.rejectsPath.empty()) {
        // Must precede the open, which empties the file at once.
        for (const std::string& read : {csvPath, set.dscPath, set.expPath, set.trnPath})
            if (SameFile(options.rejectsPath, read)) {
                report(options.rejectsPath) << "is one of the files read; it is not overwritten\n";
                return kImportFailed;
            }
        rejects.open(options.rejectsPath, std::ios::binary | std::ios::trunc);
        std::string line;
        for (const std::string& name : csv.Header())
            line += CsvField(name) + ",";
        rejects << line << "problem\r\n";
        if (!rejects) {
            report(options.rejectsPath) << "cannot be written\n";
            return kImportFailed;
        }
    }
    // This reference serves both passes and TellColumns at the end, so the reader has to keep its
    // header in place through Next and Rewind.
    const std::vector<std::string>& header = csv.Header();
    ExperimentRecord record;
    std::int64_t rowCount = 0;
    std::string rowProblems;
    // Sends a problem to two places: the list for the messages and, if a rejects file is open, the
    // text for the row's last column. Two problems of one row are joined there by "; ". The text
    // is appended before it is moved into the list.
    auto addProblem = [&](std::int64_t row, int column, std::string text) {
        if (rejects.is_open()) {
            rowProblems += rowProblems.empty() ? "" : "; ";
            if (column >= 0)
                rowProblems += "column " + std::to_string(column + 1) + " \"" +
                               header[static_cast<std::size_t>(column)] + "\": ";
            rowProblems += text;
        }
        problems.Add(row, column, std::move(text));
    };
    while (csv.Next()) {
        ++rowCount;
        const std::int64_t row = csv.Row();
        const auto& fields = csv.Fields();
        rowProblems.clear();
        // The two tests of the row as a whole come first, because Read and CountMissing rely on
        // the width being right.
        if (csv.Unclosed()) {
            addProblem(row, -1, "a quoted cell is not closed before the end of the file");
        } else if (fields.size() != rows.Width()) {
            addProblem(row, -1,
                       Plural(static_cast<std::int64_t>(fields.size()), "cell", "cells") +
                           " where the header has " + std::to_string(rows.Width()));
        } else {
            // The record is thrown away: this pass wants only the problems. rowCount has been
            // raised already, so the first row after the header gets ordinal 0.
            rows.Read(fields, rowCount - 1, record, [&](int column, std::string text) {
                addProblem(row, column, std::move(text));
            });
            if (options.dryRun)
                rows.CountMissing(fields);
        }
        // Filled only while a rejects file is open, so this one test covers both conditions. A row
        // with too few or too many cells is written with the cells it has.
        if (!rowProblems.empty()) {
            std::string line;
            for (const std::string_view field : fields)
                line += CsvField(std::string(field)) + ",";
            rejects << line << CsvField(rowProblems) << "\r\n";
        }
    }
    if (rejects.is_open()) {
        // Closing writes out what is still buffered, so a full disk may show only now; the stream
        // is tested after it for that reason.
        rejects.close();
        if (!rejects) {
            report(options.rejectsPath) << "could not be written whole\n";
            return kImportFailed;
        }
    }
    // Next returns false for an overlong row or a read error as well as at the end, so both are
    // asked about before the problems count as those of the whole table.
    if (csv.TooLong())
        return tooLong();
    if (csv.Failed()) {
        report(csvPath) << "could not be read to its end; nothing was imported\n";
        return kImportFailed;
    }

    for (const Problem& problem : problems.first) {
        report(csvPath);
        // Header problems leave out the row. Columns are printed from 1 again, so a stored column
        // 2 reads "column 3".
        if (problem.row > 1)
            err << "row " << problem.row << (problem.column >= 0 ? ", " : ": ");
        if (problem.column >= 0)
            err << "column " << problem.column + 1 << " "
                << QuotedCell(header[static_cast<std::size_t>(problem.column)]) << ": ";
        err << problem.text;
        if (problem.row == 1 && options.skipBad)
            err << "; ignored";
        err << "\n";
    }
    const auto told = static_cast<std::int64_t>(problems.first.size());
    if (problems.count > told)
        err << kImportProgram << ": and "
            << Plural(problems.count - told, "more error", "more errors") << "\n";
    // With skipBad the good rows are still to be written, and with dryRun they are still to be
    // counted, so both go on despite errors.
    if (problems.count > 0 && !options.skipBad && !options.dryRun) {
        err << kImportProgram << ": " << Plural(problems.count, "error", "errors")
            << "; nothing was imported into " << setPath << "\n";
        return kImportRejected;
    }

    // Second pass: the rows again, now written (or, checking, counted).
    ExperimentAppend append;
    if (!options.dryRun) {
        // Journaled: an import that is stopped part-way is taken back by the next
        // program that comes to the set, so that it adds all its rows or none.
        const IoResult begun = append.Begin(setPath, ExperimentAppend::Journal::Yes);
        // Told whatever the outcome of Begin, since an earlier interrupted import may have been
        // dealt with even if this one cannot start.
        TellRecovery(err, kImportProgram, setPath, append.Recovery());
        switch (begun.status) {
        case IoStatus::Ok:
            break;
        case IoStatus::Busy:
            report(setPath) << "another program kept it locked; nothing was imported\n";
            return kImportFailed;
        default:
            if (append.JournalFailed())
                report(setPath) << "its journal " << JournalPath(setPath)
                                << " cannot be made, so an import stopped part-way could not "
                                   "be taken back; nothing was imported\n";
            else
                report(setPath) << "cannot be written; nothing was imported\n";
            return kImportFailed;
        }
    }
    // What was appended is taken back when append goes out of scope uncommitted.
    auto fail = [&](const std::string& path, const char* what) {
        // Leaving ImportTable through this destroys append without a Commit.
        report(path) << what << "; nothing was imported\n";
        return kImportFailed;
    };
    if (!csv.Rewind())
        return fail(csvPath, "could not be read again");

    constexpr std::size_t kBlock = 1024;
    std::vector<ExperimentRecord> block(kBlock);
    // Rows are read straight into block[filled]. After a bad row filled stays as it was, so the
    // next row overwrites what the bad one left behind.
    std::size_t filled = 0;
    std::int64_t good = 0;
    std::int64_t bad = 0;
    while (csv.Next()) {
        const auto& fields = csv.Fields();
        // The same tests as in the first pass, with the problems dropped because they have been
        // told. good + bad is the number of rows before this one, so it equals the ordinal used
        // then.
        const bool whole = !csv.Unclosed() && fields.size() == rows.Width() &&
                           rows.Read(fields, good + bad, block[filled], [](int, std::string) {});
        if (!whole) {
            ++bad;
            // Without skipBad the import gets here only if the first pass found no error, so a bad
            // row now means that the table is no longer the same.
            if (!options.skipBad && !options.dryRun)
                return fail(csvPath, "changed while it was imported");
            continue;
        }
        ++good;
        if (++filled == kBlock) {
            // A dry run writes nothing but must still set filled back to 0, or the next row would
            // land past the end of block.
            if (!options.dryRun && !append.Write(std::span(block.data(), filled)))
                return fail(setPath, "could not be written whole");
            filled = 0;
        }
    }
    // Comes before the comparison of counts, so that a read cut short is not told as a change of
    // the table.
    if (csv.Failed() || csv.TooLong())
        return fail(csvPath, "could not be read to its end");
    // The count catches rows added or lost; the stamp is there for edits that keep the number of
    // rows and leave them all valid.
    if (good + bad != rowCount || csv.CurrentStamp() != csv.OpenedStamp())
        return fail(csvPath, "changed while it was imported");
    if (!options.dryRun) {
        // The rest that did not fill a block: of 2500 good rows, two blocks of 1024 are written in
        // the loop and 452 here.
        if (filled > 0 && !append.Write(std::span(block.data(), filled)))
            return fail(setPath, "could not be written whole");
        // Kept as the last step on the set, after every check of the table, because until then all
        // the rows can still be taken back.
        if (append.Commit(NoHistory()) != IoStatus::Ok) {
            report(setPath) << "could not be stored on the disk\n";
            return kImportFailed;
        }
    }

    if (options.dryRun) {
        rows.TellColumns(header, out);
        out << good << " of " << Plural(rowCount, "row", "rows") << " can be imported into "
            << setPath << "\n";
    } else {
        out << Plural(good, "description", "descriptions") << " imported into " << setPath << "\n";
        if (bad > 0)
            err << kImportProgram << ": " << Plural(bad, "row", "rows")
                << " with errors left out\n";
    }
    // Rows written under skipBad do not make the status clean. One unknown column with every row
    // good still gives kImportRejected, although bad is 0.
    return problems.count > 0 ? kImportRejected : kImportClean;
}

} // namespace quillet
