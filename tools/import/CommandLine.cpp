#include "CommandLine.h"

#include "common/TableCells.h"

namespace quillet {

ImportCommandLine ParseImportCommandLine(const std::vector<std::string>& args) {
    ImportCommandLine line;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            line.help = true;
            return line;
        } else if (arg == "--training" || arg == "--recognition") {
            const SetKind asked = arg == "--training" ? SetKind::Training : SetKind::Recognition;
            if (line.options.kind && *line.options.kind != asked) {
                line.error = "--training and --recognition exclude each other";
                return line;
            }
            line.options.kind = asked;
        } else if (arg == "--codes") {
            line.options.codes = true;
        } else if (arg == "--skip-bad") {
            line.options.skipBad = true;
        } else if (arg == "-n" || arg == "--dry-run") {
            line.options.dryRun = true;
        } else {
            line.error = "unknown option " + arg;
            return line;
        }
    }
    if (files.size() != 2) {
        line.error = files.size() < 2 ? "a description file and a table are needed"
                                      : "too many files: " + files[2];
        return line;
    }
    line.dscPath = files[0];
    line.csvPath = files[1];
    return line;
}

std::string ImportUsageText() {
    return R"(Usage: quillet-import [OPTION]... DSC_FILE CSV_FILE
Adds one stored description per row of the table CSV_FILE to the training set or the
recognition set of the description file DSC_FILE (the .trn and .exp files that Open
uses with it). The header line names the columns: each column gives the parameter
of its name (else the one whose name differs only in case and surrounding blanks),
and the column "assessment" gives each row's assessment: positive or negative (also
pos, neg, +, -, 1, 0, in any case).

A cell holds a value as quillet-export writes it: YES, NO, or a subrange such as
[2.50, 5.00); for a Yes/No parameter also yes, no, true, false, 1 or 0 in any case;
for a range parameter also a plain number such as 3.7, -12, 1e3 or 3,7. A number x
goes into subrange i of the N subranges from LOW to UPPER when
    LOW + i*(UPPER-LOW)/N <= x < LOW + (i+1)*(UPPER-LOW)/N,
computed exactly on the decimal text of x, with LOW and UPPER read as the shortest
decimals that give back their stored values: a number equal to a bound goes into
the subrange that begins there, and UPPER itself lies outside the range, an error
like every number outside it. The value list shows the bounds rounded
to two decimals (more where two decimals would show two bounds alike), so a number
within half a unit of its last decimal from a shown bound may lie on either side.
With --codes a cell holds a stored code such as 07b instead, as quillet-export
--codes writes them; any other cell is then an error. An empty cell, ?, NA, N/A,
nan or null (in any case), and a parameter without a column, give no value.

  --training      add to the training set; each row needs an assessment
  --recognition   add to the recognition set; the table has no assessment column
                  Without either, a table with an assessment column goes into the
                  training set and any other into the recognition set.
  --codes         read the cells as stored codes (such as 07b), not as values
  --skip-bad      add the good rows, leave out the rows with errors and ignore
                  columns that name no parameter
  -n, --dry-run   check every row and report, but add nothing; tell for each
                  column how its cells are read and how many give no value
  -h, --help      show this help and exit

Every row is checked before anything is written: when any has an error, nothing is
added. Errors name the row (the header is row 1, as a spreadsheet counts), the
column and the cell; the first 20 are told, the rest counted. The table may begin
with a UTF-8 byte-order mark, end its lines with CR LF or LF, quote its cells, and
separate them with semicolons instead of commas.

Exit status: 0 when every row was added (or, with --dry-run, can be), 1 when errors
were reported, 2 for wrong usage or a file that could not be read or written.
)";
}

int RunImportCommandLine(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
    const ImportCommandLine line = ParseImportCommandLine(args);
    if (line.help) {
        out << ImportUsageText();
        return out.flush() ? kImportClean : kImportFailed;
    }
    if (!line.error.empty()) {
        err << CommandLineError(kImportProgram, line.error);
        return kImportFailed;
    }
    const int status = ImportTable(line.dscPath, line.csvPath, line.options, out, err);
    out.flush();
    return status;
}

} // namespace quillet
