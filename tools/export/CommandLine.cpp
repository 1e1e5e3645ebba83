/*
 * Turns the program's arguments into settings, runs one export with them and reduces the outcome
 * to an exit status. ParseCommandLine judges the words alone and leaves the first fault it meets
 * in line.read.error. RunCommandLine then works in a fixed order: answer help, version or a fault,
 * refuse an output that belongs to the set, open the set, and create the output file last. Because
 * of that order, a refused command or a set that cannot be opened leaves an existing output file
 * as it was.
 */
#include "CommandLine.h"

#include "common/Options.h"
#include "common/TableCells.h"

#include "records/SetPaths.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace quillet {

namespace {
// True when the two paths name one place, whether a file is there or not.
bool SamePath(const std::string& path, const std::string& other) {
    std::error_code error;
    // weakly_canonical resolves the part of a path that exists and tidies the rest as text, so a
    // file not yet created can be compared too. A path that cannot be resolved counts as
    // different.
    const std::filesystem::path a = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    const std::filesystem::path b = std::filesystem::weakly_canonical(other, error);
    return !error && a == b;
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    // The enumerators number the rows of kOptions, so the two lists must keep the same order; a
    // new option needs a place in both and a case in the switch.
    enum Option { kFormat, kCodes, kNumeric, kTraining, kRecognition, kOutput };
    static constexpr KnownOption kOptions[] = {
        {"format", 0, true}, {"codes"},       {"numeric"},
        {"training"},        {"recognition"}, {"output", 'o', true},
    };
    CommandLine line;
    line.read = ReadOptions(args, kOptions);
    // A reference into the result: a fault found here is stored where ReadOptions leaves its own,
    // and the caller has one place to look.
    std::string& error = line.read.error;
    // Left empty until an option chooses, which keeps "not given" apart from a choice that equals
    // the default. The defaults are filled in at the end.
    std::optional<SetKind> kind;
    std::optional<CellForm> cells;
    for (const OptionLine::Given& given : line.read.options) {
        if (!error.empty() || line.read.help)
            break;
        const std::string& value = given.value;
        switch (given.option) {
        case kCodes:
        case kNumeric:
            TakeOneOf(cells, given.option == kCodes ? CellForm::Codes : CellForm::Midpoints,
                      "--codes and --numeric", error);
            break;
        case kTraining:
        case kRecognition:
            TakeOneOf(kind, given.option == kTraining ? SetKind::Training : SetKind::Recognition,
                      "--training and --recognition", error);
            break;
        case kFormat:
            if (value == "csv")
                line.options.format = ExportFormat::Csv;
            else if (value == "arff")
                line.options.format = ExportFormat::Arff;
            else
                error = "unknown format '" + value + "' (csv or arff)";
            break;
        case kOutput:
            // An empty outputPath stands for the standard output, which is what "-" is turned
            // into. An empty name must therefore be an error, or it would silently mean the same.
            if (value.empty())
                error = "the output file has no name";
            line.outputPath = value == "-" ? std::string() : value;
            break;
        }
    }
    // Leaves before the files are counted, so that --help or --version works without any. The
    // paths and the kind are not filled in on this way out.
    if (!error.empty() || line.read.help || line.read.version)
        return line;
    const std::vector<std::string>& files = line.read.operands;
    if (files.size() != 2) {
        error = files.size() < 2 ? "a description file and an experiment file are needed"
                                 : "too many files: " + files[2];
        return line;
    }
    if (files[0] == "-" || files[1] == "-") {
        error = StandardInputRefused(files[0] == "-" ? "DSC_FILE" : "EXPERIMENT_FILE");
        return line;
    }
    line.dscPath = files[0];
    line.experimentPath = files[1];
    // An explicit --training or --recognition wins over the file's ending.
    line.options.kind = kind ? *kind : KindFromPath(line.experimentPath);
    line.options.cells = cells.value_or(CellForm::Names);
    return line;
}

// Printed exactly as it stands, line breaks and indentation included. The options, defaults and
// exit statuses it describes are set elsewhere in the code and have to be changed together with
// it.
std::string UsageText() {
    return R"(Usage: quillet-export [OPTION]... DSC_FILE EXPERIMENT_FILE
Writes the descriptions stored in an experiment file as a table: one row per stored
description, one column per parameter of the description file DSC_FILE, in the order
of their slots, and for a training set a last column "assessment".

  --format csv|arff    the table's format: comma-separated values (the default,
                       lines ended by CR LF) or the attribute-relation file format
  --codes              write the stored value codes (such as 07b) instead of the
                       values as a person reads them (YES, NO, [2.50, 5.00))
  --numeric            write each subrange as the number in its middle (3.75 for
                       [2.50, 5.00)): numeric attributes in ARFF, plain numbers in
                       CSV; Yes/No values and the assessment stay words
  --training           read EXPERIMENT_FILE as a training set: each row gets its
                       assessment, positive or negative
  --recognition        read EXPERIMENT_FILE as a recognition set: no assessment
                       Without either, a file ending in .trn is a training set
                       and any other a recognition set.
  -o, --output FILE    write to FILE instead of the standard output (- for the
                       standard output)
  -h, --help           show this help and exit
      --version        show the program's version and exit

A parameter without a value in a description is an empty cell (CSV) or "?" (ARFF).
Codes that do not fit the description file, and records of a training set with
neither a positive nor a negative assessment, are reported on the standard error
with the record's number (the first record is 1) and left empty in the table. The
records of an import under way or interrupted are left out, with a note. Only regular
files are read, and FILE is never one of the set's files.

Exit status: 0 when every record was written whole, 1 when something was reported
and left out, 2 for wrong usage or a file that could not be read or written.
)";
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const CommandLine line = ParseCommandLine(args);
    // Past this point the command line is whole: both input paths are set and no fault is pending.
    if (const std::optional<int> answered =
            AnswerCommonOptions(kExportProgram, line.read, UsageText(), out, err))
        return *answered;
    // The table never goes over a file of the set, whether it exists yet or not.
    if (!line.outputPath.empty()) {
        // The paths derived from the description file are included, so a file of the set is
        // protected even when the command line does not name it.
        const DescriptionSet set = DeriveSetPaths(line.dscPath);
        for (const std::string& own :
             {line.dscPath, line.experimentPath, set.trnPath, set.expPath, set.tmpPath}) {
            // The two tests complete each other: SameFile sees through hard links between existing
            // files, while SamePath also covers a name where no file is yet.
            if (SameFile(line.outputPath, own) || SamePath(line.outputPath, own)) {
                err << kExportProgram << ": " << line.outputPath
                    << ": is a file of the set; it is not overwritten\n";
                return kExportFailed;
            }
        }
    }

    SetExport exporter(line.dscPath, line.experimentPath, line.options);
    if (!exporter.Open(err))
        return kExportFailed;

    if (line.outputPath.empty()) {
        const int status = exporter.Write(out, err);
        // Output may sit in a buffer until now, so a full disk or a closed pipe can show up only
        // at the flush, after Write has returned its own status.
        if (!out.flush()) {
            err << kExportProgram << ": the standard output could not be written\n";
            return kExportFailed;
        }
        return status;
    }

    // Opening empties an existing file, so it waits until the set has been opened. Binary mode
    // keeps the line ends as the writers produce them, CR LF for CSV and LF for ARFF.
    std::ofstream file(line.outputPath, std::ios::binary | std::ios::trunc);
    if (!file) {
        err << kExportProgram << ": " << line.outputPath << ": cannot be written\n";
        return kExportFailed;
    }
    int status = exporter.Write(file, err);
    // Closing writes out what is still buffered and marks the stream on failure, so the test has
    // to follow it.
    file.close();
    if (!file) {
        err << kExportProgram << ": " << line.outputPath << ": could not be written whole\n";
        status = kExportFailed;
    }
    // A table with skipped codes has another status and is kept; only a failed one is removed. The
    // error code forms keep a failing removal from throwing, and the status stays as it is.
    if (status == kExportFailed) {
        // A partial table must not pass for a whole one. Devices and the like stay.
        std::error_code error;
        if (std::filesystem::is_regular_file(line.outputPath, error))
            std::filesystem::remove(line.outputPath, error);
    }
    return status;
}

} // namespace quillet
