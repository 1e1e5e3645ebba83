#pragma once

#include "common/TableCells.h"

#include "records/ParameterRecord.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillet {

// Exit statuses of the import.
inline constexpr int kImportClean = 0;    // every row imported (or, checking, importable)
inline constexpr int kImportRejected = 1; // errors were reported: rows or columns left out
inline constexpr int kImportFailed = 2;   // wrong usage, or a file could not be read or written

inline constexpr const char* kImportProgram = "quillet-import";

// Unless told otherwise, at most this many errors are told one by one; the rest are
// counted.
inline constexpr int kErrorsShown = 20;

struct ImportOptions {
    // The set to append to; without it, the training set when the table has an
    // assessment column and the recognition set otherwise.
    std::optional<SetKind> kind;
    bool skipBad = false; // write the good rows, leave out unknown columns and bad rows
    bool dryRun = false;  // check and report only
    bool codes = false;   // the cells hold stored codes, as quillet-export --codes writes them
    int errorsShown = kErrorsShown; // errors told one by one; 0 for all
    std::string tableName;          // the table as reports name it; empty: its path
    std::string rejectsPath;        // where the rows with errors go as a table; empty: nowhere
    // A class column in words of the table's own: its name and the cells that mean
    // positive and negative. Without it the column "assessment" is the class.
    struct ClassWords {
        std::string column;
        std::string positive;
        std::string negative;
    };
    std::optional<ClassWords> classWords;
};

// What one column of the table gives.
struct ColumnTarget {
    enum class Kind { Parameter, Assessment, Index, Ignored };
    Kind kind = Kind::Ignored;
    int slot = -1; // the parameter's slot
};

struct HeaderMatch {
    std::vector<ColumnTarget> columns;
    int assessmentColumn = -1;
    int indexColumn = -1; // a first column without a name: the row index pandas writes
    // Columns that give nothing: their number (from 1), their text and why.
    struct Unmatched {
        int column;
        std::string text;
        std::string why;
    };
    std::vector<Unmatched> unmatched;
};

// Matches the columns to the used slots of parameters: a column takes the parameter of
// exactly its name, else one whose name differs only in case and surrounding blanks;
// each parameter is taken once, in the order of the slots, so that two parameters of
// one name take two columns of that name in turn. A column named assessment (in any
// case) that no parameter takes is the assessment column, or the column named
// classColumn when that is not empty. A first column without a name that no parameter
// takes is the row index that pandas writes (0, 1, 2, ...), left out.
HeaderMatch MatchHeader(const std::vector<std::string>& header, const ParameterTable& parameters,
                        const std::string& classColumn = {});

// Appends the rows of a table to a set of the description file at dscPath. Returns the
// exit status; reports on err, summarises on out.
int ImportTable(const std::string& dscPath, const std::string& csvPath,
                const ImportOptions& options, std::ostream& out, std::ostream& err);

} // namespace quillet
