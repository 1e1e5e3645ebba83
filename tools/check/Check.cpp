/*
 * Checks one description set and reports on it: RunCheck reads the command line, derives the three
 * paths of the set, has MakeSetReport fill a SetReport, and passes that to one of two writers,
 * text or JSON. The writers only read the report, and both send their lists through a template
 * that takes a callback for a single item. The exit status comes from the same report.Clean() that
 * the writers print as their verdict. The steps in RunCheck depend on their order: the operand is
 * checked before it is used, and the paths are tested before anything is read from them.
 */
#include "Check.h"

#include "common/Options.h"
#include "common/SetFiles.h"
#include "common/TableCells.h"

#include "common/SetRecovery.h"
#include "records/SetPaths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace quillet {

namespace {

// Only exactly 1 takes the singular, so 0 gives "0 conflicts" and 1 gives "1 conflict".
std::string Counted(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Missing gets words of its own here, since a training record may have neither assessment; the
// others go by the shared word.
std::string AssessmentName(Assessment assessment) {
    return assessment == Assessment::Missing ? "no assessment" : AssessmentWord(assessment);
}

// "line 4", "lines 1, 3", "lines 1, 5 and 3 more".
std::string LinesText(const SetReport::Lines& lines) {
    // The total chooses the word, not the number of lines kept, since the list may have been cut.
    std::string text = lines.total == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.items.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(lines.items[i]);
    if (lines.More() > 0)
        text += " and " + std::to_string(lines.More()) + " more";
    return text;
}

// The slot indexes the label table directly, so callers must pass a valid parameter slot.
std::string Label(int slot) {
    return ParameterLabels[slot];
}

std::string StaleReason(const SetReport& report, const SetReport::StaleCode& stale) {
    // Null means that no parameter of the report belongs to this cell; the reason is then worded
    // without a name.
    const SetReport::ParameterCounts* parameter = report.ParameterOf(stale.cell);
    return parameter == nullptr
               ? StaleCodeReason(stale.why, stale.cell)
               : StaleCodeReason(stale.why, stale.cell, Printable(parameter->name));
}

// These keys are read by scripts, so changing one breaks them. The default takes every outcome not
// named above it, so a new outcome needs its own case or it is reported as noSuchValue.
const char* StaleKey(DecodedCode::Outcome why) {
    switch (why) {
    case DecodedCode::Outcome::NotACode:
        return "notACode";
    case DecodedCode::Outcome::WrongLabel:
        return "wrongLabel";
    case DecodedCode::Outcome::FreeSlot:
        return "freeSlot";
    default:
        return "noSuchValue";
    }
}

// The callback writes one item without indent or line end; both are added here. The heading gives
// the full total: with 25 found and 20 kept, it says (25), 20 items follow, and the last line says
// that 5 more exist.
template <class T, class Write>
void WriteList(std::ostream& out, const char* title, const CutList<T>& list, Write write) {
    out << "\n" << title;
    if (list.total == 0) {
        out << ": none\n";
        return;
    }
    out << " (" << list.total << ")\n";
    for (const T& item : list.items) {
        out << "  ";
        write(item);
        out << "\n";
    }
    if (list.More() > 0)
        out << "  and " << list.More() << " more\n";
}

// Returns the line without a line end, so that the caller can append the assessment counts to the
// training line.
std::string FileLine(const std::string& what, const std::string& path,
                     const SetReport::FileCounts& counts) {
    std::string text = "  " + what + " " + path + ": ";
    // For a file that does not exist the notes below are skipped.
    if (!counts.exists)
        return text + "not made yet, no descriptions";
    text += Counted(counts.records, "description", "descriptions");
    if (counts.strayBytes > 0)
        text += ", and " + Counted(counts.strayBytes, "byte", "bytes") +
                " after the last whole record (a cut-off record)";
    if (counts.importUnfinished)
        text += ", and an import under way or interrupted: the " +
                Counted(counts.unfinishedBytes, "byte", "bytes") +
                " it has added are not read (the next program that writes the set takes back "
                "an interrupted one)";
    if (counts.journalUnreadable)
        text += " (note: a journal beside it cannot be read: " + JournalPath(path) + ")";
    return text;
}

// A text as a JSON string. Bytes outside ASCII are read as Latin-1, so that the
// output is always valid whatever a name holds.
std::string Json(const std::string& text) {
    // The surrounding quotes are part of the result, so callers must not add their own.
    std::string json = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // A backslash, the u, four digits and the closing zero take 7 of the 8 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// Holds only the lines kept; the callers write the total beside it, so a script can tell that a
// list was cut.
std::string JsonLines(const SetReport::Lines& lines) {
    std::string json = "[";
    for (std::size_t i = 0; i < lines.items.size(); ++i)
        json += (i == 0 ? "" : ", ") + std::to_string(lines.items[i]);
    return json + "]";
}

// Writes one member of the top-level object, with the comma that must separate it from the next.
// JSON allows no comma after the last member, which is what last is for.
template <class T, class Write>
void WriteJsonList(std::ostream& out, const char* name, const CutList<T>& list, Write write,
                   bool last = false) {
    out << "  \"" << name << "\": {\"total\": " << list.total << ", \"items\": [";
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        out << (i == 0 ? "\n    " : ",\n    ");
        write(list.items[i]);
    }
    // An empty list is closed on the same line, a filled one on a line of its own.
    out << (list.items.empty() ? "]}" : "\n  ]}") << (last ? "\n" : ",\n");
}

} // namespace

void WriteReportText(const SetReport& report, const CheckedFiles& files, std::ostream& out,
                     bool brief) {
    out << "Description set " << files.dsc << "\n";
    // A negative size stands for a file of the expected size, so there is nothing to note; the
    // JSON writer puts in kDescriptionFileSize for it.
    if (report.descriptionFileSize >= 0)
        out << "  note: the description file has " << report.descriptionFileSize
            << " bytes where one has " << kDescriptionFileSize << "\n";
    out << FileLine("training set", files.trn, report.training);
    if (report.training.exists)
        out << ": " << report.positive << " positive, " << report.negative << " negative, "
            << report.neither << " with neither (damaged)";
    // The leading line break ends the training line, which is still open at this point.
    out << "\n" << FileLine("recognition set", files.exp, report.recognition) << "\n";

    // The name column is between 20 and 60 wide. Values get one more than parameters because their
    // rows are indented by three spaces. Values that brief hides are measured too, so the layout
    // is the same with and without it.
    std::size_t width = 20;
    for (const SetReport::ParameterCounts& parameter : report.parameters) {
        width = std::max(width, Printable(parameter.name).size() + 4);
        for (const SetReport::ValueCount& value : parameter.values)
            width = std::max(width, value.name.size() + 5);
    }
    width = std::min<std::size_t>(width, 60);
    auto row = [&](const std::string& name, const std::string& training,
                   const std::string& positive, const std::string& negative,
                   const std::string& recognition) {
        std::string text = "  " + name;
        // Two is added for the indent already in text: at width 20 the numbers start after 22
        // characters. A longer name is not cut; it pushes the numbers of its own row to the right.
        if (text.size() < width + 2)
            text.resize(width + 2, ' ');
        // Field widths are minimums, so long numbers are not cut by them. Four 64-bit counts of up
        // to 20 characters and four spaces take 84 bytes, which fits.
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, " %10s %9s %9s %12s", training.c_str(),
                      positive.c_str(), negative.c_str(), recognition.c_str());
        out << text << numbers << "\n";
    };
    // Generic because parameters and values are different types that name their four counts alike.
    auto counts = [&](const std::string& name, const auto& counted) {
        row(name, std::to_string(counted.training), std::to_string(counted.positive),
            std::to_string(counted.negative), std::to_string(counted.recognition));
    };
    out << "\nValues given, by parameter\n";
    if (report.parameters.empty())
        out << "  no parameters\n";
    else
        row("", SetKindName(SetKind::Training), AssessmentWord(Assessment::Positive),
            AssessmentWord(Assessment::Negative), SetKindName(SetKind::Recognition));
    // A parameter's own row is printed even with brief; only its unused values are dropped.
    for (const SetReport::ParameterCounts& parameter : report.parameters) {
        counts(Label(parameter.slot) + " " + Printable(parameter.name), parameter);
        for (const SetReport::ValueCount& value : parameter.values)
            if (!brief || value.Used())
                counts("   " + value.name, value);
    }

    // The assessment is named for the training set only.
    WriteList(out, "Duplicates", report.duplicates, [&](const SetReport::Duplicate& group) {
        out << SetKindName(group.set);
        if (group.set == SetKind::Training)
            out << ", " << AssessmentName(group.assessment);
        out << ", " << Printable(group.codes) << ": " << LinesText(group.lines);
    });
    WriteList(out, "Conflicts", report.conflicts, [&](const SetReport::Conflict& conflict) {
        out << Printable(conflict.codes) << ": positive at " << LinesText(conflict.positive)
            << "; negative at " << LinesText(conflict.negative);
    });
    WriteList(out, "Recognition descriptions also in the training set", report.known,
              [&](const SetReport::Known& known) {
                  out << "recognition line " << known.recognitionLine << " is training line "
                      << known.trainingLine << ": " << Printable(known.codes);
              });
    WriteList(out, "Stale codes", report.staleCodes, [&](const SetReport::StaleCode& stale) {
        out << SetKindName(stale.set) << " line " << stale.line << ", cell " << Label(stale.cell)
            << ": " << Printable(stale.code) << " " << StaleReason(report, stale);
    });
    // Copied into a plain CutList so that the damaged lines get the same heading, cut and tail as
    // the other lists.
    CutList<std::int64_t> damaged{report.damaged.items, report.damaged.total};
    WriteList(out, "Damaged training records", damaged, [&](std::int64_t line) {
        out << "line " << line << ": neither positive nor negative";
    });

    out << "\n";
    if (report.Clean()) {
        out << "Clean.\n";
        return;
    }
    // Names what made Clean() false, so the two must be kept in step: a new condition there needs
    // an entry here, or the sentence names no cause for it. Duplicates and recognition
    // descriptions already in training are listed above but get no entry.
    std::vector<std::string> faults;
    if (report.conflicts.total > 0)
        faults.push_back(Counted(report.conflicts.total, "conflict", "conflicts"));
    // Counts files, not bytes: 10 stray bytes in one set and 3 in the other give "2 cut-off
    // records".
    const std::int64_t cutOff =
        (report.training.strayBytes > 0 ? 1 : 0) + (report.recognition.strayBytes > 0 ? 1 : 0);
    if (report.neither > 0)
        faults.push_back(Counted(report.neither, "damaged record", "damaged records"));
    if (cutOff > 0)
        faults.push_back(Counted(cutOff, "cut-off record", "cut-off records"));
    const std::int64_t unfinished =
        (report.training.importUnfinished ? 1 : 0) + (report.recognition.importUnfinished ? 1 : 0);
    if (unfinished > 0)
        faults.push_back(Counted(unfinished, "unfinished import", "unfinished imports"));
    if (report.staleCodes.total > 0)
        faults.push_back(Counted(report.staleCodes.total, "stale code", "stale codes"));
    out << "Not clean: ";
    for (std::size_t i = 0; i < faults.size(); ++i)
        out << (i == 0 ? "" : ", ") << faults[i];
    out << ".\n";
}

void WriteReportJson(const SetReport& report, const CheckedFiles& files, std::ostream& out,
                     bool brief) {
    // Leaves the object open, so that the training set can add its assessment counts before the
    // caller closes it. The two import members appear only when an import is unfinished; a script
    // must take their absence as none.
    auto file = [&](const std::string& path, const SetReport::FileCounts& counts) {
        return "{\"file\": " + Json(path) + ", \"exists\": " + (counts.exists ? "true" : "false") +
               ", \"records\": " + std::to_string(counts.records) +
               ", \"strayBytes\": " + std::to_string(counts.strayBytes) +
               (counts.importUnfinished ? ", \"unfinishedImport\": true, \"unfinishedBytes\": " +
                                              std::to_string(counts.unfinishedBytes)
                                        : std::string());
    };
    out << "{\n  \"description\": {\"file\": " << Json(files.dsc) << ", \"size\": "
        << (report.descriptionFileSize >= 0 ? report.descriptionFileSize : kDescriptionFileSize)
        << "},\n";
    out << "  \"training\": " << file(files.trn, report.training)
        << ", \"positive\": " << report.positive << ", \"negative\": " << report.negative
        << ", \"neither\": " << report.neither << "},\n";
    out << "  \"recognition\": " << file(files.exp, report.recognition) << "},\n";

    out << "  \"parameters\": [";
    for (std::size_t p = 0; p < report.parameters.size(); ++p) {
        const SetReport::ParameterCounts& parameter = report.parameters[p];
        out << (p == 0 ? "\n" : ",\n") << "    {\"label\": " << Json(Label(parameter.slot))
            << ", \"name\": " << Json(parameter.name) << ", \"training\": " << parameter.training
            << ", \"positive\": " << parameter.positive << ", \"negative\": " << parameter.negative
            << ", \"recognition\": " << parameter.recognition << ", \"values\": [";
        // The index cannot decide the comma here, since brief may skip value 0. If only value 2 is
        // used, it is still the first one written.
        bool first = true;
        for (const SetReport::ValueCount& value : parameter.values) {
            if (brief && !value.Used())
                continue;
            out << (first ? "\n" : ",\n") << "      {\"code\": " << Json(value.code)
                << ", \"name\": " << Json(value.name) << ", \"training\": " << value.training
                << ", \"positive\": " << value.positive << ", \"negative\": " << value.negative
                << ", \"recognition\": " << value.recognition << "}";
            first = false;
        }
        out << (first ? "]}" : "\n    ]}");
    }
    out << (report.parameters.empty() ? "],\n" : "\n  ],\n");

    WriteJsonList(out, "duplicates", report.duplicates, [&](const SetReport::Duplicate& group) {
        // Set and assessment words go between quotes unescaped, so they must stay free of quotes
        // and backslashes. The codes come from the files and go through Json.
        out << "{\"set\": \"" << SetKindName(group.set) << "\", \"codes\": " << Json(group.codes);
        if (group.set == SetKind::Training)
            out << ", \"assessment\": \"" << AssessmentName(group.assessment) << "\"";
        out << ", \"lines\": " << JsonLines(group.lines) << ", \"lineCount\": " << group.lines.total
            << "}";
    });
    WriteJsonList(out, "conflicts", report.conflicts, [&](const SetReport::Conflict& conflict) {
        out << "{\"codes\": " << Json(conflict.codes)
            << ", \"positive\": " << JsonLines(conflict.positive)
            << ", \"positiveCount\": " << conflict.positive.total
            << ", \"negative\": " << JsonLines(conflict.negative)
            << ", \"negativeCount\": " << conflict.negative.total << "}";
    });
    WriteJsonList(out, "inTraining", report.known, [&](const SetReport::Known& known) {
        out << "{\"recognitionLine\": " << known.recognitionLine
            << ", \"trainingLine\": " << known.trainingLine << ", \"codes\": " << Json(known.codes)
            << "}";
    });
    // Gives the short key from StaleKey where the text report has a sentence, so that scripts need
    // not match wording.
    WriteJsonList(out, "staleCodes", report.staleCodes, [&](const SetReport::StaleCode& stale) {
        out << "{\"set\": \"" << SetKindName(stale.set) << "\", \"line\": " << stale.line
            << ", \"cell\": " << Json(Label(stale.cell)) << ", \"code\": " << Json(stale.code)
            << ", \"reason\": \"" << StaleKey(stale.why) << "\"}";
    });
    // Written by hand because its entries are bare line numbers, under "lines" instead of "items".
    out << "  \"damaged\": {\"total\": " << report.damaged.total
        << ", \"lines\": " << JsonLines(report.damaged) << "},\n";
    out << "  \"clean\": " << (report.Clean() ? "true" : "false") << "\n}\n";
}

// The 20 items and the exit statuses are written out here, so a change to kCheckListLimit or to
// the status constants must be made in this text too.
std::string CheckUsageText() {
    return R"(Usage: quillet-check [--json] [--brief] DSC_FILE
Reports what a description set holds, before it is used for learning: how many
positive and negative descriptions its training set has, how the values of each
parameter are spread, which descriptions are stored twice, which are stored with
both assessments, which recognition descriptions are already in the training set,
and which stored codes no longer fit the description file DSC_FILE. The training and
recognition sets are the files of the same name ending in .trn and .exp.

  --json       print the report as JSON for scripts
  --brief      leave out the values that no description gives
  -h, --help   show this help and exit
  --version    show the program's version and exit

For each value of each parameter the report counts the training descriptions that
give it (and of those the positive and the negative ones) and the recognition
descriptions that give it. Each list shows its first 20 items, then how many more
there are.

The records of an import under way or interrupted (a journal lies beside the set file)
are not read; the report says how many bytes it has added, and the next program that
writes the set takes an interrupted one back. Only regular files are read.

Exit status: 0 when the set is clean, 1 when it has conflicts, damaged records, stale
codes or an unfinished import, 2 for wrong usage or a file that cannot be read.
)";
}

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // ReadOptions reports an option by its place in kOptions, so both must keep the same order:
    // json is 0 and brief is 1.
    enum Option { kJson, kBrief };
    static constexpr KnownOption kOptions[] = {{"json"}, {"brief"}};
    OptionLine line = ReadOptions(args, kOptions);
    bool json = false;
    bool brief = false;
    // Whatever is not kJson sets brief, so a third option would need a case of its own. Giving an
    // option twice changes nothing.
    for (const OptionLine::Given& given : line.options)
        (given.option == kJson ? json : brief) = true;
    const std::vector<std::string>& files = line.operands;
    // Operands are judged only when nothing else has been settled, so --help works without a file
    // and an earlier error is not overwritten.
    if (line.error.empty() && !line.help && !line.version) {
        if (files.size() != 1)
            line.error =
                files.empty() ? "a description file is needed" : "too many files: " + files[1];
        else if (files[0] == "-")
            line.error = StandardInputRefused("DSC_FILE");
    }
    // Past this point there is exactly one operand, because any other number has set an error that
    // is answered here. The use of files[0] below relies on it.
    if (const std::optional<int> answered =
            AnswerCommonOptions(kCheckProgram, line, CheckUsageText(), out, err))
        return *answered;

    const DescriptionSet set = DeriveSetPaths(files[0]);
    const CheckedFiles checked{set.dscPath, set.trnPath, set.expPath};
    // A pipe or a device would keep the check waiting or reading for ever.
    for (const std::string& path : {set.dscPath, set.trnPath, set.expPath})
        if (const std::string why = NotAFile(path); !why.empty()) {
            err << kCheckProgram << ": " << path << ": " << why << "\n";
            return kCheckFailed;
        }
    // Done before the report is made, since it may change the files that the report reads.
    if (!FinishInterruptedRewrites(kCheckProgram, {set.dscPath, set.trnPath, set.expPath}, err))
        return kCheckFailed;
    SetReport report;
    const SetReportResult result =
        MakeSetReport(set.dscPath, set.trnPath, set.expPath, kCheckListLimit, report);
    // Each failure returns before a writer runs, so standard output stays empty and a script never
    // gets half a report.
    switch (result.outcome) {
    case SetReportResult::Outcome::Done:
        break;
    case SetReportResult::Outcome::DescriptionUnreadable:
        err << kCheckProgram << ": " << set.dscPath << ": cannot be read\n";
        return kCheckFailed;
    case SetReportResult::Outcome::TrainingUnreadable:
        err << kCheckProgram << ": " << set.trnPath << ": cannot be read\n";
        return kCheckFailed;
    case SetReportResult::Outcome::RecognitionUnreadable:
        err << kCheckProgram << ": " << set.expPath << ": cannot be read\n";
        return kCheckFailed;
    }
    if (json)
        WriteReportJson(report, checked, out, brief);
    else
        WriteReportText(report, checked, out, brief);
    // Output is buffered, so a full disk may show only at the flush. Without this test a lost
    // report could still end with status 0.
    if (!out.flush()) {
        err << kCheckProgram << ": the standard output could not be written\n";
        return kCheckFailed;
    }
    return report.Clean() ? kCheckClean : kCheckNotClean;
}

} // namespace quillet
