#include "CommandLine.h"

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
    const std::filesystem::path a = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    const std::filesystem::path b = std::filesystem::weakly_canonical(other, error);
    return !error && a == b;
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::optional<SetKind> kind;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t a = 0; a < args.size(); ++a) {
        const std::string& arg = args[a];
        // The value of an option given as the next argument, or for a long option
        // also as "--name=value".
        auto valueOf = [&](const std::string& name, std::string& value) {
            if (name.rfind("--", 0) == 0 && arg.rfind(name + "=", 0) == 0) {
                value = arg.substr(name.size() + 1);
                return true;
            }
            if (arg != name)
                return false;
            if (a + 1 >= args.size()) {
                line.error = "option " + name + " needs a value";
                return true;
            }
            value = args[++a];
            return true;
        };
        std::string value;
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            line.help = true;
            return line;
        } else if (arg == "--codes" || arg == "--numeric") {
            const CellForm asked = arg == "--codes" ? CellForm::Codes : CellForm::Midpoints;
            if (line.options.cells != CellForm::Names && line.options.cells != asked)
                line.error = "--codes and --numeric exclude each other";
            line.options.cells = asked;
        } else if (arg == "--training" || arg == "--recognition") {
            const SetKind asked = arg == "--training" ? SetKind::Training : SetKind::Recognition;
            if (kind && *kind != asked)
                line.error = "--training and --recognition exclude each other";
            kind = asked;
        } else if (valueOf("--format", value)) {
            if (value == "csv")
                line.options.format = ExportFormat::Csv;
            else if (value == "arff")
                line.options.format = ExportFormat::Arff;
            else if (line.error.empty())
                line.error = "unknown format '" + value + "' (csv or arff)";
        } else if (valueOf("-o", value) || valueOf("--output", value)) {
            if (line.error.empty() && value.empty())
                line.error = "the output file has no name";
            line.outputPath = value;
        } else {
            line.error = "unknown option " + arg;
        }
        if (!line.error.empty())
            return line;
    }
    if (files.size() != 2) {
        line.error = files.size() < 2 ? "a description file and an experiment file are needed"
                                      : "too many files: " + files[2];
        return line;
    }
    line.dscPath = files[0];
    line.experimentPath = files[1];
    line.options.kind = kind ? *kind : KindFromPath(line.experimentPath);
    return line;
}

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
  -o, --output FILE    write to FILE instead of the standard output
  -h, --help           show this help and exit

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
    if (line.help) {
        out << UsageText();
        return out.flush() ? kExportClean : kExportFailed;
    }
    if (!line.error.empty()) {
        err << CommandLineError(kExportProgram, line.error);
        return kExportFailed;
    }
    // The table never goes over a file of the set, whether it exists yet or not.
    if (!line.outputPath.empty()) {
        const DescriptionSet set = DeriveSetPaths(line.dscPath);
        for (const std::string& own :
             {line.dscPath, line.experimentPath, set.trnPath, set.expPath, set.tmpPath}) {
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
        if (!out.flush()) {
            err << kExportProgram << ": the standard output could not be written\n";
            return kExportFailed;
        }
        return status;
    }

    std::ofstream file(line.outputPath, std::ios::binary | std::ios::trunc);
    if (!file) {
        err << kExportProgram << ": " << line.outputPath << ": cannot be written\n";
        return kExportFailed;
    }
    int status = exporter.Write(file, err);
    file.close();
    if (!file) {
        err << kExportProgram << ": " << line.outputPath << ": could not be written whole\n";
        status = kExportFailed;
    }
    if (status == kExportFailed) {
        // A partial table must not pass for a whole one. Devices and the like stay.
        std::error_code error;
        if (std::filesystem::is_regular_file(line.outputPath, error))
            std::filesystem::remove(line.outputPath, error);
    }
    return status;
}

} // namespace quillet
