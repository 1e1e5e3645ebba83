/*
 * Turns the arguments of the import program into one settings object, runs the import with it and
 * gives back the exit status. The parser prints nothing: it leaves its first complaint in the
 * error text of the options read, and the runner hands that, with the help and version requests,
 * to the shared answering step before it touches a file. A table from the standard input is first
 * copied to a temporary file, so the import gets a path in either case, and that copy is removed
 * on each return after it was made.
 */
#include "CommandLine.h"

#include "CsvReader.h"
#include "Define.h"
#include "common/Options.h"
#include "common/TableCells.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace quillet {

// Each option is checked alone as it is met, and combinations and operands only once all are
// known, so --subranges 5 --define is as good as the reverse order. The two paths are filled in
// just before the last return; after an error they are empty.
ImportCommandLine ParseImportCommandLine(const std::vector<std::string>& args) {
    // These values are positions in kOptions, so a new option must go in at the same place in both
    // lists: kDefine is 5 and "define" is the sixth entry.
    enum Option {
        kTraining,
        kRecognition,
        kCodes,
        kSkipBad,
        kDryRun,
        kDefine,
        kSubranges,
        kClass,
        kPositive,
        kErrors,
        kRejects,
    };
    static constexpr KnownOption kOptions[] = {
        {"training"},           {"recognition"},      {"codes"},
        {"skip-bad"},           {"dry-run", 'n'},     {"define"},
        {"subranges", 0, true}, {"class", 0, true},   {"positive", 0, true},
        {"errors", 0, true},    {"rejects", 0, true},
    };
    ImportCommandLine line;
    line.read = ReadOptions(args, kOptions);
    std::string& error = line.read.error;
    bool designAsked = false;
    // A whole number from low to high, for the option name.
    auto numberOf = [&](const std::string& name, const std::string& value, int low, int high,
                        int& number) {
        // strtol leaves end at the first character it did not take, so 10x is refused at the x,
        // and a number too large for long comes back as the limit of long and fails the range
        // test. The empty text needs its own test: it parses as 0, which --errors would accept. On
        // an error, number keeps its old value.
        char* end = nullptr;
        const long parsed = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || parsed < low || parsed > high)
            error = name + " takes a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not '" + value + "'";
        else
            number = static_cast<int>(parsed);
    };
    for (const OptionLine::Given& given : line.read.options) {
        // The first error ends the loop, so a later option cannot overwrite its message.
        if (!error.empty() || line.read.help)
            break;
        const std::string& value = given.value;
        switch (given.option) {
        case kTraining:
        case kRecognition:
            TakeOneOf(line.options.kind,
                      given.option == kTraining ? SetKind::Training : SetKind::Recognition,
                      "--training and --recognition", error);
            break;
        case kCodes:
            line.options.codes = true;
            break;
        case kSkipBad:
            line.options.skipBad = true;
            break;
        case kDryRun:
            line.options.dryRun = true;
            break;
        case kDefine:
            line.define = true;
            break;
        case kSubranges:
            // Noted apart from the value, because --subranges 10 asks for the default and could
            // not be told from no option by looking at design.
            designAsked = true;
            numberOf("--subranges", value, 1, kMostSubranges, line.design.subranges);
            break;
        case kClass:
            designAsked = true;
            if (value.empty())
                error = "--class needs the name of a column";
            line.design.classColumn = value;
            break;
        case kPositive:
            designAsked = true;
            line.design.positive = value;
            break;
        case kErrors:
            numberOf("--errors", value, 0, 1000000, line.options.errorsShown);
            break;
        case kRejects:
            if (value.empty())
                error = "the rejects file has no name";
            else if (value == "-")
                error = "--rejects takes a file, not the standard output, which carries the "
                        "report (./- names a file called -)";
            line.options.rejectsPath = value;
            break;
        }
    }
    // Help and version return before the operand checks, so they need no file names.
    if (!error.empty() || line.read.help || line.read.version)
        return line;
    if (designAsked && !line.define) {
        error = "--subranges, --class and --positive go with --define";
        return line;
    }
    if (line.define && (line.options.kind || line.options.codes)) {
        error = "--define takes the set from the table: no --training, --recognition or "
                "--codes";
        return line;
    }
    const std::vector<std::string>& files = line.read.operands;
    if (files.size() != 2) {
        // Neither two nor fewer means at least three, so files[2] exists and is the first one too
        // many.
        error = files.size() < 2 ? "a description file and a table are needed"
                                 : "too many files: " + files[2];
        return line;
    }
    // Only the description file is refused here; "-" as the second operand passes and makes
    // RunImportCommandLine read the standard input.
    if (files[0] == "-") {
        error = StandardInputRefused("DSC_FILE");
        return line;
    }
    line.dscPath = files[0];
    line.csvPath = files[1];
    return line;
}

// The raw string is laid out as it is typed, and a closing parenthesis directly before a double
// quote would end it early. Its limits are plain text: 16 MiB and 1 MiB repeat kLongestRow and
// kLongestCell of CsvReader and must change with them.
std::string ImportUsageText() {
    return R"(Usage: quillet-import [OPTION]... DSC_FILE CSV_FILE
       quillet-import --define [--subranges N] [--class COLUMN] [--positive VALUE]
                      [OPTION]... DSC_FILE CSV_FILE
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
like every number outside it. The value list shows the bounds rounded to two
decimals (more, up to six, where two would show two neighbouring bounds alike), so a
number within half a unit of the last shown decimal of a bound may lie on either side.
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
  --errors N      tell the first N errors one by one (default 20; 0: all of them)
  --rejects FILE  write the rows with errors to FILE as a table: the header and
                  the rows as they are, with a last column "problem"
  -h, --help      show this help and exit
      --version   show the program's version and exit

With --define, DSC_FILE is a new description file made from the table, whose rows
then go into its training set when the table has a class column and into its
recognition set otherwise:
  - a column of Yes/No words (yes/no, true/false, 1/0 in any case) is a Yes/No
    parameter, a column of numbers a range parameter from a round number at or
    below its smallest to one above its largest, cut into N equal subranges of a
    round step (--subranges N, 1 to 50, default 10);
  - the class column is the one --class COLUMN names, or the one column named
    assessment, class, label or target; its two values are positive and negative
    (--positive VALUE names the positive one; without it they must be words such as
    positive/negative, yes/no, 1/0);
  - more than 100 parameters, a column of neither numbers nor Yes/No words, or a
    name longer than 255 bytes is refused, and nothing is created;
  - with --dry-run, the parameters are told one per line and nothing is created.

CSV_FILE "-" reads the table from the standard input. A first column without a name
that counts the rows from 0 (the row index pandas writes) is left out, with a note.

Every row is checked before anything is written: when any has an error, nothing is
added. Errors name the row (the header is row 1, as a spreadsheet counts), the
column and the cell; the first 20 are told (--errors), the rest counted. The table
may begin with a UTF-8 byte-order mark, end its lines with CR LF or LF, quote its
cells, and separate them with semicolons or tabs instead of commas.

The rows are added under the set's lock, after a cut-off description at the end of
the set is removed (told on the standard error). An import that is killed is taken
back by the next program that writes the set: a journal beside it notes its size until
every row is on the disk. Only regular files are read; a row longer than 16 MiB or a
cell longer than 1 MiB is refused, and an error quotes at most 60 characters of a cell.

Exit status: 0 when every row was added (or, with --dry-run, can be), 1 when errors
were reported, 2 for wrong usage or a file that could not be read or written.
)";
}

int RunImportCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                         std::istream& in) {
    const ImportCommandLine line = ParseImportCommandLine(args);
    // The optional is tested, not the number in it, so an answered status of 0 also ends the run
    // here.
    if (const std::optional<int> answered =
            AnswerCommonOptions(kImportProgram, line.read, ImportUsageText(), out, err))
        return *answered;
    // The standard input is read once into a file of this run's own, so that the table
    // can be read twice as a file is.
    std::string csvPath = line.csvPath;
    ImportOptions options = line.options;
    // Stays empty for a named table; the removal near the end tests it, so the user's own file is
    // not unlinked.
    std::string temporary;
    if (csvPath == "-") {
        // An empty TMPDIR counts as unset, or the pattern would point into the root folder.
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                              "/quillet-import-XXXXXX";
        // mkstemp replaces the X characters in place, so pattern must be writable, and afterwards
        // it holds the name of the file created.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            err << kImportProgram << ": the standard input cannot be kept in a temporary file\n";
            return kImportFailed;
        }
        temporary = pattern;
        bool written = true;
        // An endless line (such as /dev/zero gives) is refused before it fills the disk.
        std::size_t lineLength = 0;
        bool tooLong = false;
        char buffer[65536];
        // The loop tests gcount and not the stream's state, because the last, short read sets the
        // fail bit and still delivers bytes. An input of 100000 bytes arrives as 65536, then
        // 34464, then 0, which ends the loop.
        while (written && !tooLong && in.read(buffer, sizeof buffer).gcount() > 0) {
            const char* at = buffer;
            auto left = static_cast<std::size_t>(in.gcount());
            for (std::size_t k = 0; k < left && !tooLong; ++k) {
                // The count runs on across blocks, and a CR or LF resets it even inside quotes. A
                // line of exactly 16777216 bytes passes; one byte more is refused.
                lineLength = buffer[k] == '\n' || buffer[k] == '\r' ? 0 : lineLength + 1;
                tooLong = lineLength > CsvReader::kLongestRow;
            }
            while (left > 0) {
                // write may take only part of the bytes, so at and left move on by what it took. A
                // call interrupted by a signal is repeated, but a result of 0 counts as failure,
                // since repeating it might not end.
                const ssize_t n = ::write(fd, at, left);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    written = false;
                    break;
                }
                at += n;
                left -= static_cast<std::size_t>(n);
            }
        }
        // close stands first so that it runs even after a failed write, and its result counts
        // because a write error may show only there. A plain end of input does not set the bad
        // bit, so bad() picks out a real read error.
        written = ::close(fd) == 0 && written && !in.bad();
        if (tooLong) {
            ::unlink(temporary.c_str());
            err << kImportProgram << ": standard input: a line is longer than "
                << (CsvReader::kLongestRow >> 20) << " MiB; nothing was imported\n";
            return kImportFailed;
        }
        if (!written) {
            ::unlink(temporary.c_str());
            err << kImportProgram << ": the standard input could not be kept in a temporary file\n";
            return kImportFailed;
        }
        csvPath = temporary;
        options.tableName = "standard input";
    }
    const int status = line.define
                           ? DefineFromTable(line.dscPath, csvPath, line.design, options, out, err)
                           : ImportTable(line.dscPath, csvPath, options, out, err);
    // The copy must stay until the call above returns, because that call is given its path and not
    // an open file.
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    // Output may still sit in the buffer, so a full disk can show only here. The result is then
    // kImportFailed whatever status says, because the report did not get through.
    if (!out.flush()) {
        err << kImportProgram << ": the standard output could not be written\n";
        return kImportFailed;
    }
    return status;
}

} // namespace quillet
