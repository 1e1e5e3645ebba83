// Undo and Redo: every command that changes a file of the set, taken back and made
// again, with the bytes of every file of the set compared at each step; steps refused
// when a file changed outside the program; the history dropped with the set.

#include "ComposeFixture.h"

#include "forms/HistorySteps.h"
#include "forms/Messages.h"
#include "records/ExperimentRecord.h"
#include "records/File.h"
#include "records/FileLock.h"
#include "records/FileRestore.h"
#include "resources/ParameterIds.h"

#include <chrono>
#include <functional>
#include <map>
#include <span>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

const std::vector<ExperimentRecord> kRecognitionLines = {
    MakeRecord({"000"}), MakeRecord({"011", "02j"}), MakeRecord({"023"})};
const std::vector<ExperimentRecord> kTrainingLines = {MakeRecord({"000", "011"}, kPositive),
                                                      MakeRecord({"013", "02j"}, kNegative),
                                                      MakeRecord({"001"}, kPositive)};

class History : public ComposeFixture {
public:
    // The table of commands works through these.
    using ComposeFixture::OpenSet;
    using ComposeFixture::Pick;
    using ComposeFixture::platform;
    using ComposeFixture::SelectLine;

    void SetUp() override {
        ComposeFixture::SetUp();
        storedDsc = FileBytes(dsc);
        WriteRecords(exp, kRecognitionLines);
        WriteRecords(trn, kTrainingLines);
    }
    // Opens the set and turns a mode on; Parameterization asks to empty the sets first.
    void OpenIn(int box) {
        if (box == ids::kParameterization)
            platform.QueueAnswer(Answer::Ok);
        OpenSetIn(box);
    }
    void RemoveDescriptionEntry(int pos) {
        platform.Select(ids::kDescriptionList, pos);
        platform.Click(ids::kDeleteDescriptionParameter);
    }
    void Answered(int id) {
        platform.QueueAnswer(Answer::Ok);
        platform.Click(id);
    }

protected:
    // The bytes of the three files of the set.
    std::map<std::string, std::string> SetFiles() const {
        return {{"dsc", FileBytes(dsc)}, {"exp", FileBytes(exp)}, {"trn", FileBytes(trn)}};
    }
    // Where the files differ from the bytes wanted, in words; empty when they do not.
    std::string Differences(const std::map<std::string, std::string>& wanted) const {
        std::string report;
        for (const auto& [name, bytes] : SetFiles()) {
            const std::string& want = wanted.at(name);
            if (bytes == want)
                continue;
            std::size_t at = 0;
            while (at < bytes.size() && at < want.size() && bytes[at] == want[at])
                ++at;
            report += name + ": " + std::to_string(bytes.size()) + " bytes, wanted " +
                      std::to_string(want.size()) + ", first difference at byte " +
                      std::to_string(at) + "\n";
        }
        return report;
    }
    // The names of the backup files in the set's folder.
    Strings Backups() const {
        Strings names;
        for (const auto& item : fs::directory_iterator(dir))
            if (IsBackupName(item.path().filename().string()))
                names.push_back(item.path().filename().string());
        return names;
    }
    const HeadlessMenuItem& Item(int command) const { return platform.MenuItemOf(form, command); }
    void Undo() { platform.Command(ids::kUndo); }
    void Redo() { platform.Command(ids::kRedo); }
    // The Edit menu names the next steps, and only a step that is there can be chosen.
    // undo may be the whole text of a step done before ("Undo Parameterization").
    void ExpectMenu(const std::string& undo, const std::string& redo) const {
        const std::string undoText = undo.empty()                ? "Undo"
                                     : undo.starts_with("Undo ") ? undo
                                                                 : "Undo " + undo;
        EXPECT_EQ(Item(ids::kUndo).text, undoText);
        EXPECT_EQ(Item(ids::kUndo).enabled, !undo.empty());
        EXPECT_EQ(Item(ids::kRedo).text, redo.empty() ? "Redo" : "Redo " + redo);
        EXPECT_EQ(Item(ids::kRedo).enabled, !redo.empty());
    }
    // Starts again from the stored set, in a form that has no history.
    void Restart() {
        platform.Close(form);
        state.history.Drop();
        InitialiseAppState(state);
        test::WriteFileBytes(dsc, storedDsc);
        WriteRecords(exp, kRecognitionLines);
        WriteRecords(trn, kTrainingLines);
        platform.Open(form);
    }

    std::string storedDsc;
};

struct Case {
    const char* what;
    const char* step;
    std::function<void(History&)> setup;
    std::function<void(History&)> act;
};

void ClickComplete(History& t) {
    t.platform.Click(ids::kComplete);
}

const Case kCases[] = {
    {"Complete appends", steps::kComplete,
     [](History& t) {
         t.OpenIn(ids::kRecognition);
         t.Pick(0, 1);
     },
     ClickComplete},
    {"Complete overwrites the opened line", steps::kComplete,
     [](History& t) {
         t.OpenIn(ids::kTraining);
         t.SelectLine(1);
         t.Pick(0, 1);
         t.platform.Click(ids::kPositive);
     },
     ClickComplete},
    {"Complete deletes the emptied line", steps::kComplete,
     [](History& t) {
         t.OpenIn(ids::kRecognition);
         t.SelectLine(1);
         t.RemoveDescriptionEntry(0);
         t.RemoveDescriptionEntry(0);
     },
     ClickComplete},
    {"Delete Parameter rewrites the opened line", steps::kDeleteFromLine,
     [](History& t) {
         t.OpenIn(ids::kRecognition);
         t.SelectLine(1);
         t.platform.Select(ids::kDescriptionList, 1);
     },
     [](History& t) { t.platform.Click(ids::kDeleteDescriptionParameter); }},
    {"Delete Parameter deletes the emptied line", steps::kDeleteFromLine,
     [](History& t) {
         t.OpenIn(ids::kRecognition);
         t.SelectLine(2);
         t.Pick(0, 0); // before the line's only code
         t.platform.Select(ids::kDescriptionList, 1);
     },
     [](History& t) { t.platform.Click(ids::kDeleteDescriptionParameter); }},
    {"Delete Line of the first line", steps::kDeleteLine,
     [](History& t) {
         t.OpenIn(ids::kRecognition);
         t.SelectLine(0);
     },
     [](History& t) { t.Answered(ids::kDeleteLine); }},
    {"Delete Line of the last line", steps::kDeleteLine,
     [](History& t) {
         t.OpenIn(ids::kTraining);
         t.SelectLine(2);
     },
     [](History& t) { t.Answered(ids::kDeleteLine); }},
    {"Delete All lines", steps::kDeleteAllLines, [](History& t) { t.OpenIn(ids::kTraining); },
     [](History& t) { t.Answered(ids::kDeleteAllLines); }},
    {"the parameterization question empties both sets", steps::kParameterization,
     [](History& t) { t.OpenIn(ids::kRecognition); },
     [](History& t) { t.Answered(ids::kParameterization); }},
    {"Add", steps::kAddParameter, [](History& t) { t.OpenIn(ids::kParameterization); },
     [](History& t) {
         t.platform.QueueType(parameter_ids::kName, "Pressure");
         t.platform.QueueClick(parameter_ids::kYesNo);
         t.platform.QueueOk();
         t.platform.Click(ids::kAdd);
     }},
    {"Edit's OK", steps::kEditParameter,
     [](History& t) {
         t.OpenSet();
         t.platform.Select(ids::kNameList, 2);
     },
     [](History& t) {
         t.platform.QueueType(parameter_ids::kName, "X");
         t.platform.QueueType(parameter_ids::kUpper, "0");
         t.platform.QueueOk();
         t.platform.Command(ids::kEditCommand);
     }},
    {"Delete (parameter)", steps::kDeleteParameter,
     [](History& t) {
         t.OpenIn(ids::kParameterization);
         t.platform.Select(ids::kNameList, 1);
     },
     [](History& t) { t.Answered(ids::kDelete); }},
    {"Delete All (parameters)", steps::kDeleteAllParameters,
     [](History& t) { t.OpenIn(ids::kParameterization); },
     [](History& t) { t.Answered(ids::kDeleteAll); }},
};

TEST_F(History, EveryCommandIsUndoneAndRedoneByteForByte) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Restart();
        c.setup(*this);
        const auto before = SetFiles();
        // Turning Parameterization on may have emptied the sets: a step of its own.
        const std::string earlier =
            Item(ids::kUndo).enabled ? Item(ids::kUndo).text : std::string();
        ExpectMenu(earlier, "");
        c.act(*this);
        const auto after = SetFiles();
        ASSERT_NE(Differences(before), "") << "the command changed nothing";
        ExpectMenu(c.step, "");
        NewMessages();

        Undo();
        EXPECT_EQ(Differences(before), "");
        ExpectMenu(earlier, c.step);
        // The form shows the files as they are now, with no description opened.
        EXPECT_EQ(state.selectedLine, UNSET);
        EXPECT_EQ(Number(), "");

        Redo();
        EXPECT_EQ(Differences(after), "");
        ExpectMenu(c.step, "");
        Undo();
        EXPECT_EQ(Differences(before), "");
        Redo();
        EXPECT_EQ(Differences(after), "");
        EXPECT_EQ(NewMessages(), Strings{});

        // Opening the set again keeps its steps; opening another set drops them, with
        // every backup they kept.
        OpenSet();
        ExpectMenu(c.step, "");
        platform.QueueFileChoice((dir / "other.dsc").string());
        platform.Command(ids::kOpenDescription);
        ExpectMenu("", "");
        EXPECT_EQ(Backups(), Strings{});
    }
}

TEST_F(History, StepsAreTakenBackInOrderAndANewStepDropsTheRedoneOnes) {
    OpenIn(ids::kRecognition);
    std::vector<std::map<std::string, std::string>> states{SetFiles()};
    Pick(0, 1);
    ClickComplete(*this);
    states.push_back(SetFiles());
    SelectLine(0);
    Answered(ids::kDeleteLine);
    states.push_back(SetFiles());
    Answered(ids::kDeleteAllLines);
    states.push_back(SetFiles());
    EXPECT_EQ(Backups().size(), 2u) << "Delete Line and Delete All keep the file before";

    ExpectMenu(steps::kDeleteAllLines, "");
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        Undo();
        EXPECT_EQ(Differences(states[i]), "") << "after undoing to state " << i;
    }
    ExpectMenu("", steps::kComplete);
    for (std::size_t i = 1; i < states.size(); ++i) {
        Redo();
        EXPECT_EQ(Differences(states[i]), "") << "after redoing to state " << i;
    }
    ExpectMenu(steps::kDeleteAllLines, "");

    Undo();
    Undo();
    ExpectMenu(steps::kComplete, steps::kDeleteLine);
    Pick(0, 0);
    ClickComplete(*this);
    ExpectMenu(steps::kComplete, "");
    EXPECT_EQ(Backups(), Strings{}) << "the steps that can no longer be redone keep nothing";
    EXPECT_EQ(NewMessages(),
              (Strings{messages::kDeleteLineQuestion, messages::kDeleteAllLinesQuestion}));

    // Closing the form drops the history and its backups.
    Answered(ids::kDeleteAllLines);
    EXPECT_EQ(Backups().size(), 1u);
    platform.Command(ids::kCloseForm);
    EXPECT_EQ(Backups(), Strings{});
}

TEST_F(History, AStepWhoseFileChangedOutsideIsRefusedAndNothingChanges) {
    OpenIn(ids::kRecognition);
    Pick(0, 1);
    ClickComplete(*this);
    // Another program appends a record.
    test::WriteFileBytes(exp, FileBytes(exp) + test::BytesOf(MakeRecord({"021"})));
    const auto changed = SetFiles();
    Undo();
    EXPECT_EQ(Differences(changed), "");
    EXPECT_EQ(NewMessages(), Strings{messages::ChangedSince(exp.string(), true)});
    ExpectMenu("", "");

    // The same for Redo: Delete All taken back, then the file changed.
    Answered(ids::kDeleteAllLines);
    Undo();
    ExpectMenu("", steps::kDeleteAllLines);
    test::WriteFileBytes(exp, FileBytes(exp).substr(0, 1200));
    const auto cut = SetFiles();
    NewMessages();
    Redo();
    EXPECT_EQ(Differences(cut), "");
    EXPECT_EQ(NewMessages(), Strings{messages::ChangedSince(exp.string(), false)});
    ExpectMenu("", "");
    EXPECT_EQ(Backups(), Strings{});
}

TEST_F(History, AStepWhoseFileAnotherProgramHoldsWaitsForIt) {
    OpenIn(ids::kTraining);
    Answered(ids::kDeleteAllLines);
    const auto emptied = SetFiles();
    const auto wait = FileLock::ReplaceWaitForTesting(std::chrono::milliseconds(20));
    FileLock otherProgram;
    ASSERT_EQ(otherProgram.Acquire(trn.string(), false), FileLock::Status::Locked);
    NewMessages();
    Undo();
    EXPECT_EQ(Differences(emptied), "");
    EXPECT_EQ(NewMessages(), Strings{messages::InUse(trn.string())});
    ExpectMenu(steps::kDeleteAllLines, ""); // the step stays for a later try

    otherProgram.Release();
    FileLock::ReplaceWaitForTesting(wait);
    Undo();
    EXPECT_EQ(FileBytes(trn), test::RecordsBytes(kTrainingLines));
}

TEST_F(History, AChangeWhoseFormerContentWasNotKeptDropsTheHistoryAndSaysSo) {
    OpenIn(ids::kRecognition);
    Pick(0, 1);
    ClickComplete(*this);
    ExpectMenu(steps::kComplete, "");
    // A rewrite whose copy of the former content could not be made (a full disk).
    quillet::History& history = state.history;
    StepRecorder step(history, steps::kDeleteAllLines);
    std::string keepOldAs;
    WriteNote* note = step.Rewrites(exp.string(), keepOldAs);
    ASSERT_NE(note, nullptr);
    test::WriteFileBytes(exp, "");
    note->after = StampOf(exp.string()); // rewritten, but nothing under keepOldAs
    std::string lost;
    EXPECT_FALSE(step.Commit(&lost));
    EXPECT_EQ(lost, exp.string());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(Backups(), Strings{});
}

TEST_F(History, StepsBeforeAnOutsideChangeAreDropped) {
    OpenIn(ids::kRecognition);
    Pick(0, 1);
    ClickComplete(*this);
    test::WriteFileBytes(exp, FileBytes(exp) + test::BytesOf(MakeRecord({"021"})));
    const auto changed = SetFiles();
    Pick(0, 0);
    ClickComplete(*this);
    Undo();
    EXPECT_EQ(Differences(changed), "");
    ExpectMenu("", steps::kComplete); // the first Complete no longer fits the file
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(History, ASetFileWithOtherNamesIsRestoredInPlace) {
    // The training set is a symbolic link into another folder, the recognition set has a
    // second name: both must stay what they are, and every name sees the restored bytes.
    const fs::path data = dir / "data";
    fs::create_directory(data);
    fs::rename(trn, data / "shared.trn");
    fs::create_symlink(data / "shared.trn", trn);
    fs::create_hard_link(exp, data / "also.exp");

    OpenIn(ids::kRecognition);
    const auto before = SetFiles();
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kParameterization);
    EXPECT_EQ(FileBytes(exp), "");
    EXPECT_EQ(FileBytes(trn), "");

    Undo();
    EXPECT_EQ(Differences(before), "");
    EXPECT_TRUE(fs::is_symlink(trn));
    EXPECT_EQ(fs::hard_link_count(exp), 2u);
    EXPECT_EQ(FileBytes(data / "also.exp"), before.at("exp"));
    Redo();
    EXPECT_EQ(FileBytes(data / "also.exp"), "");
    EXPECT_EQ(FileBytes(data / "shared.trn"), "");
    Undo();
    EXPECT_EQ(Differences(before), "");
    EXPECT_EQ(NewMessages(), Strings{messages::kParameterizationQuestion});
}

// A set whose mode (and, where the tests may give files away, owner) is not what its
// backup has: Undo and Redo write it in place, so it keeps all it is.
TEST_F(History, UndoAndRedoKeepTheSetsOwnerGroupAndMode) {
    const bool root = ::geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    if (root) {
        // Another user's set that everyone may write: the program rewrites it in place.
        ASSERT_EQ(::chown(trn.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(trn.c_str(), 0666), 0);
    }
    OpenIn(ids::kTraining);
    const auto before = SetFiles();
    Answered(ids::kDeleteAllLines);
    ASSERT_EQ(FileBytes(trn), "");
    // The user gives the set another mode after the deletion.
    ASSERT_EQ(::chmod(trn.c_str(), 0640), 0);
    struct stat was;
    ASSERT_EQ(::stat(trn.c_str(), &was), 0);

    for (const char* step : {"Undo", "Redo", "Undo"}) {
        SCOPED_TRACE(step);
        std::string(step) == "Undo" ? Undo() : Redo();
        struct stat now;
        ASSERT_EQ(::stat(trn.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, 0640u);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(now.st_gid, was.st_gid);
    }
    EXPECT_EQ(Differences(before), "");
    if (root) {
        EXPECT_EQ(was.st_uid, kNobody);
    }
    EXPECT_EQ(NewMessages(), Strings{messages::kDeleteAllLinesQuestion});
}

// Another program that appends a record the instant a rewrite or an exchange has put a
// new file at the set's name: at once when it can have the file's lock then, else as
// soon as the command has let it go.
class AppendAtTheInstant {
public:
    AppendAtTheInstant(std::string path, const ExperimentRecord& record)
        : m_path(std::move(path)), m_record(record) {
        m_former = ReplacePlacedHookForTesting([this](const std::string& placed) {
            if (placed != m_path || m_tried)
                return;
            m_tried = true;
            FileLock probe;
            if (probe.Acquire(m_path, false, std::chrono::milliseconds(0)) !=
                FileLock::Status::Locked)
                return;
            probe.Release();
            m_appended = AppendExperimentRecord(NoHistory(), m_path, m_record) == IoStatus::Ok;
        });
    }
    ~AppendAtTheInstant() { ReplacePlacedHookForTesting(std::move(m_former)); }
    // The command is over: the other program has its turn if it had to wait.
    bool AfterCommand() {
        if (m_tried && !m_appended)
            m_appended = AppendExperimentRecord(NoHistory(), m_path, m_record) == IoStatus::Ok;
        return m_appended;
    }

private:
    std::string m_path;
    ExperimentRecord m_record;
    PlacedHook m_former;
    bool m_tried = false;
    bool m_appended = false;
};

TEST_F(History, AnotherProgramsAppendTheInstantAfterARewriteIsNeverWiped) {
    const ExperimentRecord appended = MakeRecord({"021"});
    const auto hasAppended = [&] {
        const std::string bytes = FileBytes(exp);
        return bytes.size() >= kRecordSize &&
               bytes.substr(bytes.size() - kRecordSize) == test::BytesOf(appended);
    };
    // After Delete Line, before the history notes the file: Undo must not wipe it.
    OpenIn(ids::kRecognition);
    SelectLine(0);
    {
        AppendAtTheInstant other(exp.string(), appended);
        Answered(ids::kDeleteLine);
        ASSERT_TRUE(other.AfterCommand());
    }
    NewMessages();
    Undo();
    EXPECT_TRUE(hasAppended());
    EXPECT_EQ(NewMessages(), Strings{messages::ChangedSince(exp.string(), true)});

    // After Undo renamed the backup over the set: Redo must not swap it away.
    Restart();
    OpenIn(ids::kRecognition);
    SelectLine(0);
    Answered(ids::kDeleteLine);
    {
        AppendAtTheInstant other(exp.string(), appended);
        Undo();
        ASSERT_TRUE(other.AfterCommand());
    }
    NewMessages();
    Redo();
    EXPECT_TRUE(hasAppended());
    EXPECT_EQ(FileBytes(exp).size(), (kRecognitionLines.size() + 1) * kRecordSize);
    EXPECT_EQ(NewMessages(), Strings{messages::ChangedSince(exp.string(), false)});
}

// Another program writes over the record a Complete just stored, the instant after the
// lock goes, so quickly that the file's stamp stays as it was: the history keeps what
// the writer noted under the lock, and Undo, finding other bytes there, cuts nothing.
TEST_F(History, AnotherProgramsChangeTheInstantAfterAnAppendIsNeverUndone) {
    OpenIn(ids::kRecognition);
    const ExperimentRecord mine = MakeRecord({"021"});
    const ExperimentRecord theirs = MakeRecord({"020"});
    quillet::History& history = state.history;
    StepRecorder step(history, steps::kComplete);
    ASSERT_EQ(AppendExperimentRecord(step, exp.string(), mine), IoStatus::Ok);
    const FileStamp stored = StampOf(exp.string());
    ASSERT_EQ(OverwriteExperimentRecord(NoHistory(), exp.string(), 3, theirs), IoStatus::Ok);
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(stored.modifiedNs / 1000000000),
                                static_cast<long>(stored.modifiedNs % 1000000000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, exp.c_str(), times, 0), 0);
    ASSERT_EQ(StampOf(exp.string()), stored);
    ASSERT_TRUE(step.Commit());
    const auto now = SetFiles();
    EXPECT_EQ(history.Undo().kind, quillet::History::Outcome::Kind::Changed);
    EXPECT_EQ(Differences(now), "");
}

// Undo installs only the backup it made: one that another program replaced, made a
// link or wrote is refused with a message, and the history goes.
TEST_F(History, ABackupThatIsNotAsItWasMadeIsNeverInstalled) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> changes = {
        {"replaced by other bytes",
         [](const fs::path& backup) {
             const std::string bytes(fs::file_size(backup), 'x');
             test::WriteFileBytes(backup.string() + ".new", bytes);
             fs::rename(backup.string() + ".new", backup);
         }},
        {"replaced by a link",
         [this](const fs::path& backup) {
             fs::remove(backup);
             fs::create_symlink(trn, backup);
         }},
        {"written in place",
         [](const fs::path& backup) {
             std::string bytes = FileBytes(backup);
             bytes[0] = bytes[0] == 'x' ? 'y' : 'x';
             test::WriteFileBytes(backup, bytes);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        Restart();
        OpenIn(ids::kRecognition);
        SelectLine(0);
        Answered(ids::kDeleteLine);
        const Strings backups = Backups();
        ASSERT_EQ(backups.size(), 1u);
        change(dir / backups[0]);
        const auto now = SetFiles();
        NewMessages();
        Undo();
        EXPECT_EQ(Differences(now), "");
        EXPECT_FALSE(fs::is_symlink(exp));
        EXPECT_EQ(NewMessages(), Strings{messages::BackupChanged(exp.string(), true)});
        ExpectMenu("", "");
    }
}

// The backups take at most the profile's times the set's size: the oldest steps go
// first, and the Edit menu says so.
TEST_F(History, BackupsKeepWithinTheirBoundOfDiskAndTheMenuSaysStepsWentForIt) {
    platform.SetProfileString("Undo", "BackupSpace", "2");
    platform.SetProfileString("Undo", "BackupSpaceAtLeastMiB", "0");
    Restart();
    WriteRecords(exp, {MakeRecord({"000"}), MakeRecord({"001"}), MakeRecord({"010"}),
                       MakeRecord({"011"}), MakeRecord({"020"}), MakeRecord({"021"})});
    OpenIn(ids::kRecognition);
    const std::int64_t setSize = static_cast<std::int64_t>(fs::file_size(exp));
    EXPECT_FALSE(Item(ids::kStepsLetGo).shown);
    std::vector<std::map<std::string, std::string>> states{SetFiles()};
    for (int i = 0; i < 3; ++i) {
        SelectLine(0);
        Answered(ids::kDeleteLine);
        states.push_back(SetFiles());
    }
    std::int64_t used = 0;
    for (const std::string& name : Backups())
        used += static_cast<std::int64_t>(fs::file_size(dir / name));
    EXPECT_LE(used, 2 * setSize);
    EXPECT_TRUE(Item(ids::kStepsLetGo).shown);
    EXPECT_FALSE(Item(ids::kStepsLetGo).enabled);

    // The newest steps stay and are taken back; the oldest is gone.
    Undo();
    EXPECT_EQ(Differences(states[2]), "");
    Undo();
    EXPECT_EQ(Differences(states[1]), "");
    ExpectMenu("", steps::kDeleteLine);

    // Another set, a new history: nothing was let go of it.
    platform.QueueFileChoice((dir / "other.dsc").string());
    platform.Command(ids::kOpenDescription);
    EXPECT_FALSE(Item(ids::kStepsLetGo).shown);
}

// Open removes what runs that were killed left beside the set, and nothing of the user's.
TEST_F(History, OpenRemovesWhatKilledRunsLeftBesideTheSet) {
    const std::string pid = std::to_string(::getpid());
    const Strings leftovers = {".run1.exp.quillet-undo-" + pid + "-1-7",
                               ".run1.trn.quillet-new-Qw12Er"};
    for (const std::string& name : leftovers)
        test::WriteFileBytes(dir / name, test::RecordsBytes(kRecognitionLines));
    test::WriteFileBytes(dir / "run1.exp.backup", "the user's");
    OpenSet();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(dir / "run1.exp.backup"));
}

// A command added as ARCHITECTURE.md says: its writers take the sink, the form runs them
// as one step with a name. The step is undone and redone whole, both files at once.
TEST_F(History, ACommandWrittenByTheRecipeIsUndoneAndRedoneWhole) {
    OpenIn(ids::kRecognition);
    const auto before = SetFiles();
    constexpr const char* kReplaceAndEmpty = "Replace Line and Empty Training";
    const IoResult status =
        steps::Run(platform, state.history, kReplaceAndEmpty, [&](ChangeSink& changes) {
            const IoResult replaced =
                OverwriteExperimentRecord(changes, exp.string(), 1, MakeRecord({"020"}));
            return replaced != IoStatus::Ok ? replaced : EmptyExperimentFile(changes, trn.string());
        });
    ASSERT_EQ(status, IoStatus::Ok);
    form.OnHandled(); // as the platform does after each command the form handles
    const auto after = SetFiles();
    ASSERT_NE(after.at("exp"), before.at("exp"));
    ASSERT_EQ(after.at("trn"), "");
    ExpectMenu(kReplaceAndEmpty, "");

    Undo();
    EXPECT_EQ(Differences(before), "");
    ExpectMenu("", kReplaceAndEmpty);
    Redo();
    EXPECT_EQ(Differences(after), "");
    ExpectMenu(kReplaceAndEmpty, "");
}

// No writer of the set's files can be called without a sink, so a command cannot forget
// the history: such a call does not build.
template <class Path>
concept SomeWriterTakesNoSink = requires(Path p, const ExperimentRecord& r) {
    AppendExperimentRecord(p, r);
}
|| requires(Path p, std::span<const ExperimentRecord> r) {
    AppendExperimentRecords(p, r);
}
|| requires(Path p, const ExperimentRecord& r, int& i) {
    StoreOpenedRecord(p, i, &r, r);
}
|| requires(Path p, const ExperimentRecord& r) {
    OverwriteExperimentRecord(p, 0, r);
}
|| requires(Path p) {
    EmptyExperimentFile(p);
}
|| requires(std::span<const Path> p, std::size_t& failed) {
    EmptyExperimentFiles(p, failed);
}
|| requires(Path p, ExperimentRecord& r) {
    DeleteExperimentRecord(p, 0, p, r);
}
|| requires(Path p) {
    CreateEmptyDescriptionFile(p);
}
|| requires(Path p, const ParameterRecord& r) {
    StoreNewParameter(p, r);
}
|| requires(Path p, const ParameterRecord& r) {
    WriteParameterSlot(p, 0, r);
}
|| requires(std::conditional_t<true, ExperimentAppend, Path>& append) {
    append.Commit();
};
template <class Path>
concept EveryWriterTakesASink = requires(Path p, const ExperimentRecord& r) {
    AppendExperimentRecord(NoHistory(), p, r);
}
&&requires(Path p) {
    EmptyExperimentFile(NoHistory(), p);
}
&&requires(Path p, const ParameterRecord& r) {
    WriteParameterSlot(NoHistory(), p, 0, r);
};
static_assert(!SomeWriterTakesNoSink<std::string>);
static_assert(EveryWriterTakesASink<std::string>); // the guard above checks real calls

} // namespace
} // namespace quillet::testing
