/*
 * Builds a new description set from a CSV table and then fills it. The checks come first and
 * create none of the set's files; DesignTable turns the columns into a plan, and the description
 * file is written from it one parameter after another. ImportTable then reads the same table
 * again, with the set kind and the class words taken from the plan. A failure to store a
 * parameter, or an import that is not clean without skipBad, is undone by takeBack.
 */
#include "Define.h"

#include "CsvReader.h"
#include "common/SetFiles.h"

#include "records/ParameterRecord.h"
#include "records/SetPaths.h"

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace quillet {

namespace {

// A path that cannot be examined counts as missing, since exists gives false on an error. A
// directory or a device counts as holding something, because just a regular file of size 0 passes
// as empty.
bool IsEmptyOrMissing(const std::string& path) {
    std::error_code error;
    return !std::filesystem::exists(path, error) ||
           (std::filesystem::is_regular_file(path, error) &&
            std::filesystem::file_size(path, error) == 0);
}

} // namespace

int DefineFromTable(const std::string& dscArgument, const std::string& csvPath,
                    const DesignOptions& design, ImportOptions options, std::ostream& out,
                    std::ostream& err) {
    const DescriptionSet set = DeriveSetPaths(dscArgument);
    const std::string& table = options.tableName.empty() ? csvPath : options.tableName;
    auto report = [&err](const std::string& path) -> std::ostream& {
        return err << kImportProgram << ": " << path << ": ";
    };
    std::error_code error;
    if (std::filesystem::exists(set.dscPath, error)) {
        report(set.dscPath) << "exists already: --define makes a new description file\n";
        return kImportFailed;
    }
    for (const std::string& path : {set.trnPath, set.expPath})
        if (!IsEmptyOrMissing(path)) {
            report(path) << "holds descriptions already: --define makes a new set\n";
            return kImportFailed;
        }

    if (const std::string why = NotAFile(csvPath); !why.empty()) {
        report(table) << why << "\n";
        return kImportFailed;
    }
    // The reader sits in an optional so that it can be closed before ImportTable opens the table.
    // tooLong reads through it, so it must not be called after the reset below.
    std::optional<CsvReader> csv(std::in_place);
    auto tooLong = [&] {
        report(table) << "row " << csv->Row() << " is longer than "
                      << (CsvReader::kLongestRow >> 20) << " MiB or has a cell longer than "
                      << (CsvReader::kLongestCell >> 20) << " MiB; nothing was created\n";
        return kImportFailed;
    };
    if (!csv->Open(csvPath)) {
        if (csv->TooLong())
            return tooLong();
        report(table) << "cannot be read\n";
        return kImportFailed;
    }
    if (csv->Header().empty()) {
        report(table) << "is empty: a table begins with a header line naming its columns\n";
        return kImportFailed;
    }
    TableDesign plan;
    std::string refusal;
    const bool designed = DesignTable(*csv, design, plan, refusal);
    // Asked before designed, since a table with an overlong row is a failure to read (2), not a
    // refusal of its columns (1).
    if (csv->TooLong())
        return tooLong();
    for (const std::string& note : plan.notes)
        report(table) << "note: " << note << "\n";
    if (!designed) {
        report(table) << refusal << "\n";
        err << kImportProgram << ": nothing was created\n";
        return kImportRejected;
    }
    csv.reset(); // closed: the import reads the table again

    // The pointers lead into plan.columns, which must not change from here on. They keep the
    // table's column order, and the parameters are stored in that order.
    std::vector<const TableDesign::Column*> parameters;
    for (const TableDesign::Column& column : plan.columns)
        if (column.role == TableDesign::Column::Role::Parameter)
            parameters.push_back(&column);
    const bool training = plan.classColumn >= 0;
    if (options.dryRun) {
        if (!plan.columns.empty() && plan.columns[0].role == TableDesign::Column::Role::Index)
            out << "column 1, without a name: the row index pandas writes, left out\n";
        for (std::size_t p = 0; p < parameters.size(); ++p)
            out << DesignedParameterLine(static_cast<int>(p), *parameters[p]) << "\n";
        if (training) {
            const auto& column = plan.columns[static_cast<std::size_t>(plan.classColumn)];
            out << "class: column " << plan.classColumn + 1 << " \"" << Printable(column.name)
                << "\", \"" << Printable(plan.positive) << "\" positive, \""
                << Printable(plan.negative) << "\" negative\n";
        }
        out << "the rows would go into " << (training ? set.trnPath : set.expPath) << "\n";
        return kImportClean;
    }

    // The name is claimed first, so that a file made meanwhile by another is never
    // overwritten.
    const int claimed = ::open(set.dscPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes this the check that counts: a file that appeared since the exists test makes
    // open fail and is left as it is.
    if (claimed < 0) {
        report(set.dscPath) << "cannot be created\n";
        return kImportFailed;
    }
    ::close(claimed);
    const bool trnWas = std::filesystem::exists(set.trnPath, error);
    const bool expWas = std::filesystem::exists(set.expPath, error);
    // Removes the description file, but a training or recognition file only if it was absent
    // before and is empty now. An empty file that stood there earlier stays, and so does one that
    // has content.
    auto takeBack = [&] {
        std::filesystem::remove(set.dscPath, error);
        if (!trnWas && IsEmptyOrMissing(set.trnPath))
            std::filesystem::remove(set.trnPath, error);
        if (!expWas && IsEmptyOrMissing(set.expPath))
            std::filesystem::remove(set.expPath, error);
    };
    bool stored = CreateEmptyDescriptionFile(NoHistory(), set.dscPath) == IoStatus::Ok;
    // After the first failure && skips the remaining StoreNewParameter calls.
    for (const TableDesign::Column* column : parameters)
        stored = stored && StoreNewParameter(NoHistory(), set.dscPath, column->parameter).outcome ==
                               StoreResult::Outcome::Stored;
    if (!stored) {
        takeBack();
        report(set.dscPath) << "could not be written; nothing was created\n";
        return kImportFailed;
    }
    out << parameters.size() << (parameters.size() == 1 ? " parameter" : " parameters")
        << " defined in " << set.dscPath << "\n";
    out.flush(); // before the import's notes

    // The kind is set outright, so ImportTable does not choose it from the header. options is this
    // function's own copy, so the caller's options stay unchanged.
    options.kind = training ? SetKind::Training : SetKind::Recognition;
    if (training)
        options.classWords =
            ImportOptions::ClassWords{plan.columns[static_cast<std::size_t>(plan.classColumn)].name,
                                      plan.positive, plan.negative};
    const int status = ImportTable(set.dscPath, csvPath, options, out, err);
    // With skipBad, kImportRejected is an ordinary outcome, as rows left out still count as
    // errors, so the new set stays.
    if (status != kImportClean && !options.skipBad) {
        takeBack();
        err << kImportProgram << ": " << set.dscPath << " was not kept\n";
    }
    return status;
}

} // namespace quillet
