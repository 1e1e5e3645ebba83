// Every command that writes, run against set files and a scratch file that refuse to
// be written: a read-only file, a read-only folder, a full disk, a folder where a
// file should be, a file removed after the set was opened, a file that another
// program keeps locked, and a disk that fails to sync. Whatever happens, the
// program does not crash, every record and parameter stored before is still stored,
// and a command that could not do its work says so.

#include "FaultSupport.h"

#include "app/AppState.h"
#include "forms/Messages.h"
#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"
#include "records/File.h"
#include "records/FileLock.h"
#include "records/FileRestore.h"
#include "resources/ParameterIds.h"
#include "support/FileSizeLimit.h"
#include "support/MainFormSteps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

namespace quillet::faults {
namespace {

enum class Role { Description, Recognition, Training, Scratch };
// InUse: another program holds the file's lock. FailingSync: the disk reports a
// failure whenever data is synced to it, whatever the file.
enum class Fault { ReadOnlyFile, ReadOnlyFolder, FullDisk, Folder, Removed, InUse, FailingSync };

const char* RoleName(Role role) {
    switch (role) {
    case Role::Description:
        return "description file";
    case Role::Recognition:
        return "recognition set";
    case Role::Training:
        return "training set";
    case Role::Scratch:
        return "scratch file";
    }
    return "?";
}

const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::ReadOnlyFile:
        return "read-only";
    case Fault::ReadOnlyFolder:
        return "read-only folder";
    case Fault::FullDisk:
        return "full disk";
    case Fault::Folder:
        return "a folder";
    case Fault::Removed:
        return "removed";
    case Fault::InUse:
        return "in use by another program";
    case Fault::FailingSync:
        return "failing sync";
    }
    return "?";
}

// The stored set: three parameters, three recognition lines, three training lines.
const std::vector<ExperimentRecord> kRecognitionLines = {
    MakeRecord({"000"}), MakeRecord({"011", "02j"}), MakeRecord({"023"})};
const std::vector<ExperimentRecord> kTrainingLines = {MakeRecord({"000", "011"}, kPositive),
                                                      MakeRecord({"013", "02j"}, kNegative),
                                                      MakeRecord({"001"}, kPositive)};

std::string DescriptionBytes() {
    return DescriptionFileBytes({StoredParameter(0, "Colour", 1, UNSET, UNSET, UNSET),
                                 StoredParameter(1, "Size", UNSET, 4, 0, 100),
                                 StoredParameter(2, "Temperature", UNSET, 25, 0, 50)});
}

// The main form on the headless platform, working in the case folder.
struct Session {
    explicit Session(const fs::path& folder) : dir(folder) {
        InitialiseAppState(state);
        platform.SetMainWindow(form);
        platform.Open(form);
    }
    ~Session() { platform.Close(form); }

    void Choose(int command, const std::string& name) {
        platform.QueueFileChoice((dir / name).string());
        platform.Command(command);
    }
    void OpenSet() { Choose(ids::kOpenDescription, "run1.dsc"); }
    void OpenSetIn(int modeBox) {
        OpenSet();
        if (modeBox == ids::kParameterization)
            platform.QueueAnswer(Answer::Ok); // the set holds records: the switch asks first
        platform.Click(modeBox);
    }
    // Picks the parameter at name-list position pos, its value v, then Value Selected.
    void Pick(int pos, int v) { test::PickValue(platform, pos, v); }
    // Opens the stored line with the caret at the start of listing line line.
    void SelectLine(int line) { test::SelectListingLine(platform, form, line); }
    void RemoveDescriptionEntry(int pos) {
        platform.Select(ids::kDescriptionList, pos);
        platform.Click(ids::kDeleteDescriptionParameter);
    }

    fs::path dir;
    HeadlessPlatform platform;
    AppState state;
    VormexDlg form{platform, state};
};

// What a command means to do to one file, given what the file is: its new state, or
// nullopt when no program could do it (the file must then stay as it was and the
// user must hear of it).
using Effect = std::function<std::optional<Entry>(const Entry&)>;

bool IsRegular(const Entry& entry) {
    return entry.kind == Entry::Kind::Regular;
}
bool IsMissing(const Entry& entry) {
    return entry.kind == Entry::Kind::Missing;
}

Effect Append(const ExperimentRecord& record) {
    return [record](const Entry& file) -> std::optional<Entry> {
        if (IsMissing(file))
            return RegularEntry(BytesOf(record));
        if (IsRegular(file))
            return RegularEntry(file.bytes + BytesOf(record));
        return std::nullopt;
    };
}

Effect Overwrite(int i, const ExperimentRecord& record) {
    return [i, record](const Entry& file) -> std::optional<Entry> {
        if (IsMissing(file))
            return RegularEntry(BytesOf(record)); // the line is gone: stored as a new one
        if (!IsRegular(file))
            return std::nullopt;
        std::string bytes = file.bytes;
        bytes.replace(static_cast<std::size_t>(i) * sizeof record, sizeof record, BytesOf(record));
        return RegularEntry(bytes);
    };
}

Effect DeleteLine(int i) {
    return [i](const Entry& file) -> std::optional<Entry> {
        if (file.kind == Entry::Kind::Folder)
            return std::nullopt;
        if (!IsRegular(file))
            return file; // no line to delete
        std::string bytes = file.bytes;
        bytes.erase(static_cast<std::size_t>(i) * sizeof(ExperimentRecord),
                    sizeof(ExperimentRecord));
        return RegularEntry(bytes);
    };
}

Effect EmptyFile() {
    return [](const Entry& file) -> std::optional<Entry> {
        if (file.kind == Entry::Kind::Folder)
            return std::nullopt;
        if (file.kind == Entry::Kind::Link)
            return file; // a device keeps nothing to empty
        return RegularEntry({});
    };
}

// Slot k of an existing description file takes record.
Effect WriteSlot(int k, const std::function<ParameterRecord(const ParameterRecord&)>& change) {
    return [k, change](const Entry& file) -> std::optional<Entry> {
        const std::size_t at = static_cast<std::size_t>(k) * sizeof(ParameterRecord);
        if (!IsRegular(file) || file.bytes.size() < at + sizeof(ParameterRecord))
            return std::nullopt;
        ParameterRecord slot;
        std::memcpy(&slot, file.bytes.data() + at, sizeof slot);
        std::string bytes = file.bytes;
        bytes.replace(at, sizeof slot, BytesOf(change(slot)));
        return RegularEntry(bytes);
    };
}

Effect RecreateDescriptionFile() {
    return [](const Entry& file) -> std::optional<Entry> {
        if (IsRegular(file) || IsMissing(file))
            return RegularEntry(EmptyDescriptionBytes());
        return std::nullopt;
    };
}

// Undo or Redo puts back bytes in a file that is as the history left it; a file that
// is no longer a plain file was changed by someone else, and the step is refused.
Effect Restore(std::string bytes) {
    return [bytes](const Entry& file) -> std::optional<Entry> {
        if (!IsRegular(file))
            return std::nullopt;
        return RegularEntry(bytes);
    };
}

Effect CreateIfMissing(std::string bytes) {
    return [bytes](const Entry& file) -> std::optional<Entry> {
        return IsMissing(file) ? RegularEntry(bytes) : file;
    };
}

// The number of boxes with OK and Cancel a command shows, given the files before it.
using Boxes = std::function<int(const Snapshot&)>;

Boxes Asks(int count) {
    return [count](const Snapshot&) { return count; };
}

// The parameterization question comes only while the current set (run1.exp) holds a
// whole record.
bool AsksParameterization(const Snapshot& before) {
    const Entry current = Lookup(before, "run1.exp");
    return IsRegular(current) && current.bytes.size() >= sizeof(ExperimentRecord);
}

struct Command {
    const char* name;
    // The set that the faults meet: "run1", or the new set "run2".
    const char* set;
    // New and Open tell what stops them (a folder where no set can be made, a file that
    // is no description file) and a description file they cannot make; an experiment
    // file they cannot create stays absent otherwise, and nothing stored is lost by that.
    bool silentByDesign;
    std::function<void(Session&)> setup;
    std::function<void(Session&)> act;
    // The intended change of each file, by name, from the files before the command.
    std::function<std::map<std::string, Effect>(const Snapshot&)> effects;
    // Its questions: exactly that many answers are queued, and each must be used.
    Boxes questions;
    // Whether it removes a line through the scratch file: a scratch file that is there
    // but cannot be written adds one box, the report of the deletion.
    bool throughScratch;
};

// Names the command in test output instead of dumping its bytes.
void PrintTo(const Command& command, std::ostream* out) {
    *out << command.name;
}

std::string Name(const Command& command, Role role) {
    const std::string set = command.set;
    switch (role) {
    case Role::Description:
        return set + ".dsc";
    case Role::Recognition:
        return set + ".exp";
    case Role::Training:
        return set + ".trn";
    case Role::Scratch:
        return kScratchFileName;
    }
    return {};
}

// The texts that tell the user a command could not do its work.
bool IsFailureReport(const std::string& text) {
    for (const char* start :
         {"The file ", "The folder ", "The end of file ", "The description was not deleted"})
        if (text.rfind(start, 0) == 0)
            return true;
    return text == messages::kAllSlotsUsed || text == messages::kOpenedLineGone;
}

bool IsQuestion(const std::string& text) {
    return text == messages::kDeleteLineQuestion || text == messages::kDeleteAllLinesQuestion ||
           text == messages::kParameterizationQuestion || text == messages::kDeleteAllParameters ||
           text.rfind(messages::kDeleteParameterBefore, 0) == 0;
}

void MakeSet(const fs::path& dir) {
    WriteFileBytes(dir / "run1.dsc", DescriptionBytes());
    WriteFileBytes(dir / "run1.exp", RecordsBytes(kRecognitionLines));
    WriteFileBytes(dir / "run1.trn", RecordsBytes(kTrainingLines));
    WriteFileBytes(dir / kScratchFileName, RecordsBytes({kRecognitionLines[0]}));
}

// The lock of the file in use, held as by another program while a case runs.
FileLock g_otherProgram;

int FailSync(int) {
    errno = EIO;
    return -1;
}

// throughScratch: the command writes the scratch file (the disk of the scratch file is
// full for it alone).
std::string ApplyFault(const fs::path& dir, const std::string& name, Fault fault,
                       bool throughScratch) {
    const fs::path path = dir / name;
    std::error_code error;
    switch (fault) {
    case Fault::InUse:
        // A lock only: the file itself stays as it is, and is made when missing.
        FileLock::ReplaceWaitForTesting(std::chrono::milliseconds(50));
        if (g_otherProgram.Acquire(path.string(), true) != FileLock::Status::Locked)
            return "cannot lock " + name;
        break;
    case Fault::FailingSync:
        ReplaceSyncCallForTesting(&FailSync);
        break;
    case Fault::ReadOnlyFile:
        if (!fs::exists(path))
            WriteFileBytes(path, {});
        fs::permissions(
            path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, error);
        break;
    case Fault::ReadOnlyFolder:
        fs::permissions(dir,
                        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                        error);
        break;
    case Fault::FullDisk:
        fs::remove(path, error);
        if (name == kScratchFileName) {
            // The program never writes its scratch file through a link: the disk is
            // full for every file of a command that writes it instead.
            if (!throughScratch)
                break;
            static std::optional<test::FileSizeLimit> fullDisk;
            fullDisk.emplace(0);
            if (!fullDisk->Held())
                return "cannot limit the size of files";
            break;
        }
        fs::create_symlink("/dev/full", path, error);
        break;
    case Fault::Folder:
        fs::remove(path, error);
        fs::create_directory(path, error);
        break;
    case Fault::Removed:
        fs::remove(path, error);
        break;
    }
    return error ? "cannot apply the fault: " + error.message() : std::string();
}

// Carries out one case in the case folder and returns what went wrong.
std::string RunCase(const Command& command, Role role, Fault fault, const fs::path& dir) {
    std::ostringstream report;
    std::error_code error;
    fs::current_path(dir, error);
    if (error)
        return "cannot enter the case folder: " + error.message();
    MakeSet(dir);

    Session session(dir);
    command.setup(session);
    const std::size_t messagesBefore = session.platform.Messages().size();
    const std::string target = Name(command, role);
    if (std::string why = ApplyFault(dir, target, fault, command.throughScratch); !why.empty())
        return why;

    const Snapshot before = TakeSnapshot(dir);
    int boxes = command.questions(before);
    // A scratch file that cannot be written is reported in a box with OK and Cancel.
    if (command.throughScratch && role == Role::Scratch &&
        (fault == Fault::ReadOnlyFile || fault == Fault::FullDisk || fault == Fault::Folder))
        ++boxes;
    for (int i = 0; i < boxes; ++i)
        session.platform.QueueAnswer(Answer::Ok);
    command.act(session);
    const Snapshot after = TakeSnapshot(dir);
    for (const std::string& unused : session.platform.UnusedInput())
        report << unused << '\n';

    bool told = false;
    const auto& shown = session.platform.Messages();
    for (std::size_t i = messagesBefore; i < shown.size(); ++i) {
        if (IsFailureReport(shown[i].text))
            told = true;
        else if (!IsQuestion(shown[i].text))
            report << "unexpected message: " << shown[i].text << '\n';
    }

    std::map<std::string, Effect> effects = command.effects(before);
    std::set<std::string> names;
    for (const auto* snapshot : {&before, &after})
        for (const auto& [name, entry] : *snapshot)
            names.insert(name);
    for (const auto& [name, effect] : effects)
        names.insert(name);

    bool notDone = false;
    for (const std::string& name : names) {
        // The scratch file and the backups that Undo keeps are the program's own business.
        if (name == kScratchFileName || IsBackupName(name))
            continue;
        const Entry was = Lookup(before, name);
        const Entry now = Lookup(after, name);
        std::optional<Entry> wanted = was;
        if (const auto it = effects.find(name); it != effects.end()) {
            wanted = it->second(was);
            // A file the user made read-only keeps its bytes, whoever could replace it.
            if (fault == Fault::ReadOnlyFile && name == target && wanted != was)
                wanted = std::nullopt;
            // A change the disk would not sync is no change: the file keeps its bytes
            // and the user hears of it (New and Open only make missing files).
            if (fault == Fault::FailingSync && !command.silentByDesign && wanted != was)
                wanted = std::nullopt;
        }
        // The refresh after a command makes a missing current set present again,
        // empty: nothing stored is lost by that.
        const bool recreated = IsMissing(was) && now == RegularEntry({}) &&
                               (name.ends_with(".exp") || name.ends_with(".trn"));
        if (wanted && (now == *wanted || (recreated && *wanted == was)))
            continue;
        if (now == was || recreated) {
            notDone = true;
            continue;
        }
        report << name << " was " << Describe(was) << ", is now " << Describe(now)
               << (wanted ? ", meant to be " + Describe(*wanted) : std::string(", meant to stay"))
               << ": stored data changed in a way the command does not intend\n";
    }
    const bool silent = command.silentByDesign && role != Role::Description;
    if (notDone && !told && !silent)
        report << "the command could not do its work and said nothing\n";
    return report.str();
}

const Command kCommands[] = {
    {"Complete (new description)", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.Pick(0, 0);
     },
     [](Session& s) { s.platform.Click(ids::kComplete); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.exp", Append(MakeRecord({"000"}))}};
     },
     Asks(0), false},
    {"Complete (reopened description)", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.SelectLine(1);
         s.Pick(0, 0);
     },
     [](Session& s) { s.platform.Click(ids::kComplete); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{
             {"run1.exp", Overwrite(1, MakeRecord({"000", "011", "02j"}))}};
     },
     Asks(0), false},
    {"Complete (emptied description)", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.SelectLine(1);
         s.RemoveDescriptionEntry(0);
         s.RemoveDescriptionEntry(0);
     },
     [](Session& s) { s.platform.Click(ids::kComplete); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.exp", DeleteLine(1)}};
     },
     Asks(0), true},
    {"Delete Line", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.SelectLine(1);
     },
     [](Session& s) { s.platform.Click(ids::kDeleteLine); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.exp", DeleteLine(1)}};
     },
     Asks(1), true},
    {"Delete All lines", "run1", false, [](Session& s) { s.OpenSetIn(ids::kTraining); },
     [](Session& s) { s.platform.Click(ids::kDeleteAllLines); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.trn", EmptyFile()}};
     },
     Asks(1), false},
    {"Delete Parameter (line rewritten)", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.SelectLine(1);
         s.platform.Select(ids::kDescriptionList, 1);
     },
     [](Session& s) { s.platform.Click(ids::kDeleteDescriptionParameter); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.exp", Overwrite(1, MakeRecord({"011"}))}};
     },
     Asks(0), false},
    {"Delete Parameter (line emptied)", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.SelectLine(2);
         s.Pick(0, 0); // a code the stored line does not hold, before its only code
         s.platform.Select(ids::kDescriptionList, 1);
     },
     [](Session& s) { s.platform.Click(ids::kDeleteDescriptionParameter); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.exp", DeleteLine(2)}};
     },
     Asks(0), true},
    {"Parameterization question", "run1", false, [](Session& s) { s.OpenSetIn(ids::kRecognition); },
     [](Session& s) { s.platform.Click(ids::kParameterization); },
     [](const Snapshot& before) {
         if (!AsksParameterization(before))
             return std::map<std::string, Effect>{};
         return std::map<std::string, Effect>{{"run1.trn", EmptyFile()}, {"run1.exp", EmptyFile()}};
     },
     [](const Snapshot& before) { return AsksParameterization(before) ? 1 : 0; }, false},
    {"Add", "run1", false, [](Session& s) { s.OpenSetIn(ids::kParameterization); },
     [](Session& s) {
         s.platform.QueueType(parameter_ids::kName, "Pressure");
         s.platform.QueueClick(parameter_ids::kYesNo);
         s.platform.QueueOk();
         s.platform.Click(ids::kAdd);
     },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.dsc", WriteSlot(3, [](const ParameterRecord&) {
                                                   return StoredParameter(3, "Pressure", 1, UNSET,
                                                                          UNSET, UNSET);
                                               })}};
     },
     Asks(0), false},
    {"Edit's OK", "run1", false,
     [](Session& s) {
         s.OpenSet();
         s.platform.Select(ids::kNameList, 0);
     },
     [](Session& s) {
         s.platform.QueueType(parameter_ids::kName, "X");
         s.platform.QueueOk();
         s.platform.Command(ids::kEditCommand);
     },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.dsc", WriteSlot(0, [](ParameterRecord slot) {
                                                   std::memcpy(slot.name, "ColourX", 8);
                                                   return slot;
                                               })}};
     },
     Asks(0), false},
    {"Delete (parameter)", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kParameterization);
         s.platform.Select(ids::kNameList, 1);
     },
     [](Session& s) { s.platform.Click(ids::kDelete); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.dsc", WriteSlot(1, [](ParameterRecord slot) {
                                                   ClearParameterSlot(slot);
                                                   return slot;
                                               })}};
     },
     Asks(1), false},
    {"Delete All (parameters)", "run1", false,
     [](Session& s) { s.OpenSetIn(ids::kParameterization); },
     [](Session& s) { s.platform.Click(ids::kDeleteAll); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.dsc", RecreateDescriptionFile()}};
     },
     Asks(1), false},
    // Undo and Redo of steps done before the fault: a cut-back append, a span put back,
    // a whole file exchanged with its backup, a parameter slot put back.
    {"Undo Complete", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.Pick(0, 0);
         s.platform.Click(ids::kComplete);
     },
     [](Session& s) { s.platform.Command(ids::kUndo); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{
             {"run1.exp", Restore(RecordsBytes(kRecognitionLines))}};
     },
     Asks(0), false},
    {"Undo Delete Line", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.SelectLine(0);
         s.platform.QueueAnswer(Answer::Ok);
         s.platform.Click(ids::kDeleteLine);
     },
     [](Session& s) { s.platform.Command(ids::kUndo); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{
             {"run1.exp", Restore(RecordsBytes(kRecognitionLines))}};
     },
     Asks(0), false},
    {"Redo Delete Line", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kRecognition);
         s.SelectLine(0);
         s.platform.QueueAnswer(Answer::Ok);
         s.platform.Click(ids::kDeleteLine);
         s.platform.Command(ids::kUndo);
     },
     [](Session& s) { s.platform.Command(ids::kRedo); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{
             {"run1.exp", Restore(RecordsBytes({kRecognitionLines[1], kRecognitionLines[2]}))}};
     },
     Asks(0), false},
    {"Undo Delete All lines", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kTraining);
         s.platform.QueueAnswer(Answer::Ok);
         s.platform.Click(ids::kDeleteAllLines);
     },
     [](Session& s) { s.platform.Command(ids::kUndo); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.trn", Restore(RecordsBytes(kTrainingLines))}};
     },
     Asks(0), false},
    {"Undo Add", "run1", false,
     [](Session& s) {
         s.OpenSetIn(ids::kParameterization);
         s.platform.QueueType(parameter_ids::kName, "Pressure");
         s.platform.QueueClick(parameter_ids::kYesNo);
         s.platform.QueueOk();
         s.platform.Click(ids::kAdd);
     },
     [](Session& s) { s.platform.Command(ids::kUndo); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{{"run1.dsc", Restore(DescriptionBytes())}};
     },
     Asks(0), false},
    // A bare name: the set's description file is the name with ".dsc", which may be a
    // folder without the file dialog refusing it.
    {"New", "run2", true, [](Session&) {},
     [](Session& s) { s.Choose(ids::kNewDescription, "run2"); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{
             {"run2.exp", CreateIfMissing({})},
             {"run2.trn", CreateIfMissing({})},
             {"run2.dsc", CreateIfMissing(EmptyDescriptionBytes())}};
     },
     Asks(0), false},
    {"Open", "run1", true, [](Session&) {},
     [](Session& s) { s.Choose(ids::kOpenDescription, "run1"); },
     [](const Snapshot&) {
         return std::map<std::string, Effect>{
             {"run1.exp", CreateIfMissing({})},
             {"run1.trn", CreateIfMissing({})},
             {"run1.dsc", CreateIfMissing(EmptyDescriptionBytes())}};
     },
     Asks(0), false},
};

class WritingCommand : public ::testing::TestWithParam<Command> {};

TEST_P(WritingCommand, KeepsStoredDataAndReportsWhatItCouldNotDo) {
    const Command& command = GetParam();
    struct Case {
        Role role;
        Fault fault;
    };
    std::vector<Case> cases{{Role::Description, Fault::ReadOnlyFolder},
                            {Role::Description, Fault::FailingSync}};
    for (Role role : {Role::Description, Role::Recognition, Role::Training, Role::Scratch})
        for (Fault fault :
             {Fault::ReadOnlyFile, Fault::FullDisk, Fault::Folder, Fault::Removed, Fault::InUse})
            cases.push_back({role, fault});

    for (const Case& c : cases) {
        const bool wholeFolder = c.fault == Fault::ReadOnlyFolder || c.fault == Fault::FailingSync;
        const std::string label = wholeFolder
                                      ? std::string(FaultName(c.fault))
                                      : std::string(RoleName(c.role)) + " " + FaultName(c.fault);
        const ChildOutcome outcome =
            RunApart([&](const fs::path& dir) { return RunCase(command, c.role, c.fault, dir); });
        EXPECT_TRUE(outcome.passed) << command.name << ", " << label << ":\n" << outcome.report;
    }
}

std::string TestName(const ::testing::TestParamInfo<Command>& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, WritingCommand, ::testing::ValuesIn(kCommands), TestName);

} // namespace
} // namespace quillet::faults
