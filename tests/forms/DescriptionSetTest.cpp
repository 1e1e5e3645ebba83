// Naming, creating and opening the files of a description set.

#include "ComposeFixture.h"

#include "forms/DescriptionSet.h"
#include "forms/Messages.h"
#include "records/RewriteJournal.h"
#include "support/StoppedRewrite.h"

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

// Replaces every "/" of text by sep.
std::string WithSeparator(std::string text, char sep) {
    // text is a copy, so the rows of the tables stay as they are. With a backslash
    // "/data/run1.dsc" becomes "\data\run1.dsc"; with "/" nothing changes.
    std::replace(text.begin(), text.end(), '/', sep);
    return text;
}

// The description file and the two experiment files follow different rules. The first keeps an
// extension that is there and gets .dsc when the name has none or ends in a dot. The other two are
// cut at the first dot, so a.b.dsc gives a.exp, and .set, with nothing before its dot, gives .exp.
// A name that ends in its first dot is not cut: run1. gives run1..exp.
TEST(DeriveSetPaths, NamesEveryFileFromTheChosenPath) {
    struct Row {
        const char* path;
        const char* fileName;
        const char* dsc;
        const char* exp;
        const char* trn;
    };
    const Row rows[] = {
        {"/data/run1.dsc", "run1.dsc", "/data/run1.dsc", "/data/run1.exp", "/data/run1.trn"},
        {"/data/run1", "run1", "/data/run1.dsc", "/data/run1.exp", "/data/run1.trn"},
        {"/data/run1.", "run1.", "/data/run1.dsc", "/data/run1..exp", "/data/run1..trn"},
        {"/data/a.b.dsc", "a.b.dsc", "/data/a.b.dsc", "/data/a.exp", "/data/a.trn"},
        {"/data/run1.txt", "run1.txt", "/data/run1.txt", "/data/run1.exp", "/data/run1.trn"},
        {"/data/.set", ".set", "/data/.set", "/data/.exp", "/data/.trn"},
    };
    // The rule looks only at the file-name part, so any separator gives the same names.
    for (char sep : {'/', '\\'}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(WithSeparator(row.path, sep));
            // The file name is passed next to the path and without a separator, so it is the same
            // for both values of sep.
            const DescriptionSet set = DeriveSetPaths(WithSeparator(row.path, sep), row.fileName);
            EXPECT_EQ(set.dscPath, WithSeparator(row.dsc, sep));
            EXPECT_EQ(set.expPath, WithSeparator(row.exp, sep));
            EXPECT_EQ(set.trnPath, WithSeparator(row.trn, sep));
            // The temporary file depends on the folder alone, not on the chosen name, so all sets
            // of one folder share this path.
            EXPECT_EQ(set.tmpPath, WithSeparator("/data/ExperimentSet.tmp", sep));
        }
    }
}

// The two titles differ when the chosen name is not yet the name of the description file: for run1
// New shows run1.dsc, the file it works on, while Open repeats run1.
TEST(DescriptionSetTitle, NewNamesTheDescriptionFileOpenThePathAsChosen) {
    struct Row {
        const char* path;
        const char* fileName;
        const char* newTitle;
        const char* openTitle;
    };
    const Row rows[] = {
        {"/data/run1.dsc", "run1.dsc", "Quillet / /data/run1.dsc", "Quillet / /data/run1.dsc"},
        {"/data/run1", "run1", "Quillet / /data/run1.dsc", "Quillet / /data/run1"},
        {"/data/run1.", "run1.", "Quillet / /data/run1.dsc", "Quillet / /data/run1."},
        {"/data/a.b.dsc", "a.b.dsc", "Quillet / /data/a.b.dsc", "Quillet / /data/a.b.dsc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const DescriptionSet set = DeriveSetPaths(row.path, row.fileName);
        // The first argument is true for New and false for Open.
        EXPECT_EQ(DescriptionSetTitle(true, row.path, set), row.newTitle);
        EXPECT_EQ(DescriptionSetTitle(false, row.path, set), row.openTitle);
    }
}

class DescriptionSetCommands : public ComposeFixture {};

TEST_F(DescriptionSetCommands, OpenCreatesTheMissingFilesOfANewSet) {
    const fs::path sub = dir / "sub";
    fs::create_directory(sub);
    // The name has no extension and no file of the set exists, so Open has to derive the three
    // names and create all three files.
    platform.QueueFileChoice((sub / "fresh").string());
    platform.Command(ids::kOpenDescription);

    const std::string folder = sub.string() + "/";
    EXPECT_EQ(state.dscPath, folder + "fresh.dsc");
    EXPECT_EQ(state.expPath, folder + "fresh.exp");
    EXPECT_EQ(state.trnPath, folder + "fresh.trn");
    EXPECT_EQ(state.tmpPath, folder + "ExperimentSet.tmp");
    // With no mode chosen yet, the current file is the recognition set.
    EXPECT_EQ(state.currentPath, state.expPath);
    EXPECT_EQ(state.title, "Quillet / " + folder + "fresh");
    EXPECT_EQ(fs::file_size(sub / "fresh.exp"), 0u);
    EXPECT_EQ(fs::file_size(sub / "fresh.trn"), 0u);
    // The full size is there from the start: a new description file is a complete table of free
    // slots, not an empty file that grows with its parameters.
    ASSERT_EQ(fs::file_size(sub / "fresh.dsc"), 28800u);
    ParameterTable table;
    ASSERT_TRUE(LoadParameterTable(state.dscPath, table));
    for (int k = 0; k < kParameterSlots; ++k) {
        const ParameterRecord free = FreeSlot(k);
        // Compares whole records byte for byte, so that bytes outside the visible texts count too.
        // FreeSlot takes k because a free slot still carries the label of its position.
        EXPECT_EQ(std::memcmp(&table[static_cast<std::size_t>(k)], &free, sizeof free), 0);
    }
    EXPECT_FALSE(fs::exists(sub / "ExperimentSet.tmp"));
    // The refresh names the recognition set; the listing then holds one blank.
    EXPECT_EQ(platform.Window(form).caption, "Quillet / " + folder + "fresh.exp");
    EXPECT_EQ(Listing(), " ");
    EXPECT_EQ(Entries(ids::kNameList), Strings{});
    // Opening a set also makes its folder the working directory. TearDown goes back to the
    // previous one before it removes the test's folder.
    EXPECT_EQ(fs::current_path(), sub);

    const FileDialogRecord& dialog = platform.FileDialogs().back();
    EXPECT_FALSE(dialog.options.save);
    EXPECT_EQ(dialog.options.title, "Select file with description of parameters");
    ASSERT_EQ(dialog.options.filters.size(), 2u);
    EXPECT_EQ(dialog.options.filters[0].label, "Description Files(*.dsc)");
    EXPECT_EQ(dialog.options.filters[0].pattern, "*.dsc");
    EXPECT_EQ(dialog.options.filters[1].label, "All files(*.*)");
    EXPECT_EQ(dialog.options.filters[1].pattern, "*.*");
}

// A set file whose rewrite in place a stopped program left half done (a set with a
// second name) is made whole before Open or the listing reads it, and the user is told.
TEST_F(DescriptionSetCommands, OpenAndTheListingFinishARewriteAStoppedProgramLeftHalfDone) {
    const auto kept = MakeRecord({"001"});
    WriteRecords(exp, {MakeRecord({"000"}), kept, MakeRecord({"002"})});
    // The second name is a hard link to the same file. Replacing run1.exp by a new file would
    // leave the old bytes under shared.exp, so such a file has to be rewritten in place, and a
    // stop can leave it half done.
    ASSERT_EQ(::link(exp.c_str(), (dir / "shared.exp").c_str()), 0);
    // Leaves run1.exp as a program would that stopped while cutting three records down to the one
    // in kept.
    ASSERT_TRUE(test::LeaveStoppedRewrite(exp.string(), test::RecordsBytes({kept})));

    OpenSetIn(ids::kRecognition);
    // The text is spelled out here and built by messages::RewriteFinished further down, so the
    // wording itself is checked once.
    EXPECT_EQ(NewMessages(), Strings{"The file " + exp.string() +
                                     " was being rewritten by a program that stopped before it "
                                     "was done. The rewrite has now been finished."});
    // Read through the other name: the finished rewrite reached the shared file and did not split
    // the two names.
    EXPECT_EQ(FileBytes(dir / "shared.exp"), test::RecordsBytes({kept}));
    // The journal has to be gone after the repair, or the next reading would take the rewrite for
    // unfinished again.
    EXPECT_FALSE(HasRewriteJournal(exp.string()));
    EXPECT_EQ(Listing(), "1)   001,\r\n");

    // A program stopped while the window is open: the next listing finishes its work.
    const auto other = MakeRecord({"002"});
    ASSERT_TRUE(test::LeaveStoppedRewrite(exp.string(), test::RecordsBytes({other})));
    // The first click switches recognition off and the second switches it on again, which lists
    // the file anew. One message is expected for the pair, so the repair is reported once.
    platform.Click(ids::kRecognition);
    platform.Click(ids::kRecognition);
    EXPECT_EQ(NewMessages(), Strings{messages::RewriteFinished(exp.string())});
    EXPECT_EQ(FileBytes(dir / "shared.exp"), test::RecordsBytes({other}));
    EXPECT_EQ(Listing(), "1)   002,\r\n");
}

TEST_F(DescriptionSetCommands, NewOnAnExistingSetRewritesNothing) {
    WriteRecords(exp, {MakeRecord({"000"})});
    WriteRecords(trn, {MakeRecord({"001"}, kPositive), MakeRecord({"010"}, kNegative)});
    // The bytes of all three files are kept for comparison, since New could damage any of them by
    // creating it afresh.
    const std::string dscBytes = FileBytes(dsc), expBytes = FileBytes(exp),
                      trnBytes = FileBytes(trn);

    platform.QueueFileChoice((dir / "run1").string()); // the name without its extension
    platform.Command(ids::kNewDescription);

    EXPECT_EQ(FileBytes(dsc), dscBytes);
    EXPECT_EQ(FileBytes(exp), expBytes);
    EXPECT_EQ(FileBytes(trn), trnBytes);
    // The bare name was completed to run1.dsc before the files were looked for, so no file is made
    // under the name as typed.
    EXPECT_FALSE(fs::exists(dir / "run1"));
    EXPECT_EQ(state.title, "Quillet / " + dsc.string());
    EXPECT_EQ(platform.Window(form).caption, "Quillet / " + exp.string());
    EXPECT_EQ(Entries(ids::kNameList),
              (Strings{"00    Colour", "01    Size", "02    Temperature"}));
    // Blank although run1.exp holds a record: no mode box has been clicked, so nothing is listed
    // yet.
    EXPECT_EQ(Listing(), " ");

    const FileDialogRecord& dialog = platform.FileDialogs().back();
    EXPECT_TRUE(dialog.options.save);
    EXPECT_EQ(dialog.options.title, "Name file that will contain description of parameters");
    EXPECT_TRUE(dialog.options.confirmReplace);
    EXPECT_TRUE(dialog.options.hideReadOnly);
}

TEST_F(DescriptionSetCommands, ConfirmedChoiceResetsTheStateOfThePreviousSet) {
    OpenSetIn(ids::kTraining);
    platform.Click(ids::kRecognition);
    // The fields are set directly to values that differ from those expected after the reset, so a
    // field that Open leaves alone shows up below.
    state.parameterizationMode = 1;
    state.trainingMode = 1;
    state.completedCount = 4;
    state.selectedLine = 2;
    state.selectedParameter = 1;
    state.assessmentChoice = kPositive;
    form.descriptionNumberText = "3";

    // The opened line now differs from its file in its assessment: OK drops it.
    platform.QueueAnswer(Answer::Ok);
    // The order of the two queues does not matter: the file dialog comes first and the question
    // follows once a file is chosen.
    platform.QueueFileChoice((dir / "other.dsc").string());
    platform.Command(ids::kOpenDescription);

    EXPECT_EQ(state.parameterizationMode, 0);
    EXPECT_EQ(state.trainingMode, 0);
    EXPECT_EQ(state.recognitionMode, 1);
    EXPECT_EQ(state.completedCount, 0);
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Number(), "");
    // The selected parameter and the assessment choice are not part of the reset and outlast the
    // change of set.
    EXPECT_EQ(state.selectedParameter, 1);
    EXPECT_EQ(state.assessmentChoice, kPositive);
    EXPECT_EQ(state.currentPath, (dir / "other.exp").string());
    // The boxes and the buttons they show are left as they were.
    EXPECT_EQ(platform.Control(form, ids::kRecognition).checked, true);
    EXPECT_EQ(platform.Control(form, ids::kComplete).visible, true);
}

// Until a file is chosen New and Open change nothing; once one is, a description that
// is not stored is dropped only when the user agrees.
TEST_F(DescriptionSetCommands, NothingComposedIsDroppedWithoutAQuestion) {
    WriteRecords(exp, {MakeRecord({"000"}), MakeRecord({"011"})});
    OpenSetIn(ids::kRecognition);
    Pick(2, 3);
    // Appends 023 as a third record and gives the menu its "Undo Complete" entry, which the checks
    // below use to see that the history is still that of this set.
    platform.Click(ids::kComplete); // a step of the set's history
    SelectLine(1);
    Pick(0, 1); // the opened line changed: 001,011
    const Strings composed = Entries(ids::kDescriptionList);
    ASSERT_EQ(composed, (Strings{"001", "011"}));
    const std::string listing = Listing(), title = state.title;
    // Run after a cancelled dialog and after a cancelled question, for both commands: either way
    // the composed list, the opened line, the set and its history have to be as before.
    const auto unchanged = [&] {
        EXPECT_EQ(Entries(ids::kDescriptionList), composed);
        EXPECT_EQ(state.selectedLine, 1);
        EXPECT_EQ(Number(), "2");
        EXPECT_EQ(Listing(), listing);
        EXPECT_EQ(state.dscPath, dsc.string());
        EXPECT_EQ(state.title, title);
        EXPECT_FALSE(fs::exists(dir / "other.dsc"));
        EXPECT_EQ(platform.MenuItemOf(form, ids::kUndo).text, "Undo Complete");
    };
    for (const int command : {ids::kNewDescription, ids::kOpenDescription}) {
        SCOPED_TRACE(command);
        // Without a chosen file there is nothing to drop the description for, so no question may
        // appear.
        platform.QueueFileCancel();
        platform.Command(command);
        EXPECT_EQ(NewMessages(), Strings{});
        unchanged();

        platform.QueueFileChoice((dir / "other.dsc").string());
        platform.QueueAnswer(Answer::Cancel);
        platform.Command(command);
        EXPECT_EQ(NewMessages(), Strings{command == ids::kNewDescription
                                             ? messages::kNewSetWithUnstoredDescription
                                             : messages::kOpenSetWithUnstoredDescription});
        unchanged();
    }
    EXPECT_EQ(platform.Control(form, ids::kListing).markedLine, 1);

    platform.QueueFileChoice((dir / "other.dsc").string());
    platform.QueueAnswer(Answer::Ok);
    platform.Command(ids::kNewDescription);
    EXPECT_EQ(NewMessages(), Strings{messages::kNewSetWithUnstoredDescription});
    EXPECT_EQ(state.dscPath, (dir / "other.dsc").string());
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(FileBytes(exp),
              test::RecordsBytes({MakeRecord({"000"}), MakeRecord({"011"}), MakeRecord({"023"})}));
    // The history belongs to the set that was left, so in the new set there is nothing to undo.
    EXPECT_FALSE(platform.MenuItemOf(form, ids::kUndo).enabled);
}

TEST_F(DescriptionSetCommands, ExperimentFileIsRefusedAsTheDescriptionFile) {
    OpenSet();
    WriteRecords(exp, {MakeRecord({"000"})});
    const std::string expBytes = FileBytes(exp);
    // The refusal goes by the name and not by the content: run1.exp holds a record, run1.trn is
    // empty and ExperimentSet.tmp does not exist, yet the message is the same for all three.
    for (const char* name : {"run1.exp", "run1.trn", "ExperimentSet.tmp"}) {
        SCOPED_TRACE(name);
        platform.QueueFileChoice((dir / name).string());
        platform.Command(ids::kOpenDescription);

        EXPECT_EQ(NewMessages(), Strings{messages::HoldsExperiments((dir / name).string())});
        EXPECT_EQ(state.dscPath, dsc.string());
        EXPECT_EQ(state.title, "Quillet / " + dsc.string());
        EXPECT_EQ(Listing(), " ");
    }
    EXPECT_EQ(FileBytes(exp), expBytes);
    // The refusal comes before any file is made, so neither the chosen name nor a set derived from
    // it appears in the folder.
    EXPECT_FALSE(fs::exists(dir / "ExperimentSet.tmp"));
    EXPECT_FALSE(fs::exists(dir / "ExperimentSet.exp"));
}

TEST_F(DescriptionSetCommands, OnlyADescriptionFileIsOpened) {
    OpenSetIn(ids::kRecognition);
    Pick(0, 0);
    std::string wrongLabel = test::EmptyDescriptionBytes();
    // Byte 261 of a record is the second digit of its label. The file keeps its right size, so the
    // label alone gives it away.
    wrongLabel[7 * sizeof(ParameterRecord) + 261] = '8'; // slot 7 labelled "08"
    const struct {
        const char* name;
        std::string bytes;
    } foreign[] = {
        {"notes.dsc", "32 bytes of somebody else's text"},
        {"wrong-label.dsc", wrongLabel},
        {"too-long.dsc", test::EmptyDescriptionBytes() + "x"},
    };
    for (const auto& file : foreign) {
        SCOPED_TRACE(file.name);
        test::WriteFileBytes(dir / file.name, file.bytes);
        for (int command : {ids::kOpenDescription, ids::kNewDescription}) {
            platform.QueueFileChoice((dir / file.name).string());
            platform.Command(command);
            // One message and no question about the composed 000: the file is checked before the
            // user is asked to drop anything.
            EXPECT_EQ(NewMessages(), Strings{"The file " + (dir / file.name).string() +
                                             " is not a description file."});
        }
        EXPECT_EQ(FileBytes(dir / file.name), file.bytes);
    }
    // Nothing of the refused sets was made, and the open set stays with what is composed.
    EXPECT_FALSE(fs::exists(dir / "notes.exp"));
    EXPECT_FALSE(fs::exists(dir / "wrong-label.trn"));
    EXPECT_EQ(state.dscPath, dsc.string());
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"000"});

    // An empty file holds nothing to lose: it becomes a description file of free slots,
    // once the user agrees to drop what is composed.
    test::WriteFileBytes(dir / "empty.dsc", "");
    platform.QueueFileChoice((dir / "empty.dsc").string());
    platform.QueueAnswer(Answer::Ok);
    platform.Command(ids::kOpenDescription);
    EXPECT_EQ(NewMessages(), Strings{messages::kOpenSetWithUnstoredDescription});
    EXPECT_EQ(state.dscPath, (dir / "empty.dsc").string());
    // The result is the same, byte for byte, as a description file that was created empty.
    EXPECT_EQ(FileBytes(dir / "empty.dsc"), test::EmptyDescriptionBytes());
}

// A file dialog offers only folders that are there; a name given at start may name
// any folder.
TEST_F(DescriptionSetCommands, NoSetIsMadeInAFolderThatIsNotThere) {
    const std::string path = (dir / "gone" / "run2.dsc").string();
    // The start set is taken up when the form opens, and the fixture's form is open already, so
    // this test needs a platform, a state and a form of its own.
    HeadlessPlatform started;
    AppState startedState;
    VormexDlg startedForm{started, startedState};
    InitialiseAppState(startedState);
    startedForm.SetStartSet(path);
    // Queued before Open, because the question whether to create the set is asked while the form
    // opens.
    started.QueueAnswer(Answer::Ok);
    started.SetMainWindow(startedForm);
    started.Open(startedForm);

    Strings shown;
    for (const MessageRecord& message : started.Messages())
        shown.push_back(message.text);
    // The user is asked first, and the missing folder is found only after the OK. Both messages
    // are expected, in this order.
    EXPECT_EQ(shown, (Strings{path + " does not exist. Create a new description set?",
                              "The folder " + (dir / "gone").string() +
                                  "/ does not exist, so no description set can be made in it."}));
    // No set is open after the refusal, and the missing folder was not created on the way.
    EXPECT_EQ(startedState.dscPath, "");
    EXPECT_FALSE(fs::exists(dir / "gone"));
    started.Close(startedForm);
}

TEST_F(DescriptionSetCommands, SetsThatWouldShareTheirExperimentFilesAreNamed) {
    // Cut at the first dot, batch.2024.dsc has batch.exp and batch.trn as its experiment files,
    // the same two that batch.2025.dsc would get.
    const fs::path older = dir / "batch.2024.dsc";
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), older.string()), IoStatus::Ok);
    WriteRecords(dir / "batch.trn", {MakeRecord({"001"}, kPositive)});
    // A file of another program under a name of the same start does not count.
    test::WriteFileBytes(dir / "batch.2023.dsc", "not ours");
    const std::string shared = "The recognition set " + (dir / "batch.exp").string() +
                               " and the training set " + (dir / "batch.trn").string() +
                               " of this description set are also those of the description "
                               "file " +
                               older.string() + ".";

    // New refuses: nothing is made, and the open set stays.
    OpenSet();
    platform.QueueFileChoice((dir / "batch.2025.dsc").string());
    platform.Command(ids::kNewDescription);
    EXPECT_EQ(NewMessages(), Strings{shared + " A new description set needs files of its own: "
                                              "choose a name that differs before its first dot."});
    EXPECT_FALSE(fs::exists(dir / "batch.2025.dsc"));
    // batch.exp did not exist before, so its absence shows that New stopped before making the
    // first file.
    EXPECT_FALSE(fs::exists(dir / "batch.exp"));
    EXPECT_EQ(state.dscPath, dsc.string());

    // Open of a set that already shares them tells so, and opens it.
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), (dir / "batch.2025.dsc").string()),
              IoStatus::Ok);
    platform.QueueFileChoice((dir / "batch.2025.dsc").string());
    platform.Command(ids::kOpenDescription);
    EXPECT_EQ(NewMessages(), Strings{shared + " What is stored in either set is listed in both."});
    EXPECT_EQ(state.dscPath, (dir / "batch.2025.dsc").string());
    EXPECT_EQ(state.trnPath, (dir / "batch.trn").string());

    // A name that differs before its first dot shares nothing.
    platform.QueueFileChoice((dir / "batch2025.dsc").string());
    platform.Command(ids::kNewDescription);
    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(state.dscPath, (dir / "batch2025.dsc").string());
}

} // namespace
} // namespace quillet::testing
