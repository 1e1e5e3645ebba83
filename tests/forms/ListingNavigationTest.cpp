// Moving about the listing: Go to Line, the opened line marked, the stored line shown
// after Complete, a double click that opens a line, and the long work of refreshes and
// deletions as the platform hears of it.

#include "ComposeFixture.h"

#include "forms/GoToLineDlg.h"
#include "forms/Messages.h"
#include "resources/GoToLineIds.h"

#include <fstream>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

class ListingNavigation : public ComposeFixture {
protected:
    // Five stored descriptions with one code each, listed in Recognition mode.
    void OpenFiveLines() {
        WriteRecords(exp, {MakeRecord({"000"}), MakeRecord({"001"}), MakeRecord({"010"}),
                           MakeRecord({"011"}), MakeRecord({"012"})});
        OpenSetIn(ids::kRecognition);
    }
    const HeadlessControl& ListingControl() const { return platform.Control(form, ids::kListing); }
    // The character position where listing line starts.
    int LineStart(int line) const {
        std::size_t pos = 0;
        for (int l = 0; l < line; ++l)
            pos = Listing().find("\r\n", pos) + 2;
        return static_cast<int>(pos);
    }
    // Go to Line with the number typed over the one the dialog offers.
    void GoToLine(const std::string& typed) {
        platform.QueueCheck([this] {
            const std::string offered = platform.Control(go_to_line_ids::kLineField).text;
            platform.Erase(go_to_line_ids::kLineField, static_cast<int>(offered.size()));
        });
        platform.QueueType(go_to_line_ids::kLineField, typed);
        platform.QueueOk();
        platform.Command(ids::kGoToLine);
    }
};

TEST_F(ListingNavigation, GoToLinePutsTheCaretOnTheLineForSelectLine) {
    OpenFiveLines();
    platform.Focus(ids::kNameList);
    state.listingFocused = 0;
    GoToLine("4");

    EXPECT_EQ(ListingControl().place, (LinePlace{3, 0}));
    EXPECT_EQ(ListingControl().shownLine, 3);
    EXPECT_EQ(platform.Window(form).focus, ids::kListing);
    EXPECT_EQ(state.listingFocused, 1);

    // The dialog offers the caret's line.
    std::string offered;
    platform.QueueCheck([&] { offered = platform.Control(go_to_line_ids::kLineField).text; });
    platform.QueueCancel();
    platform.Command(ids::kGoToLine);
    EXPECT_EQ(offered, "4");

    platform.Click(ids::kSelectLine);
    EXPECT_EQ(Number(), "4");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"011"});

    // The empty line after the records is line 6.
    GoToLine("6");
    EXPECT_EQ(ListingControl().place, (LinePlace{5, 0}));
    EXPECT_EQ(LineStart(5), static_cast<int>(Listing().size()));
    EXPECT_TRUE(NewMessages().empty());
}

TEST_F(ListingNavigation, GoToLineTakesOnlyALineTheListingHas) {
    OpenFiveLines();
    platform.Caret(ids::kListing, LineStart(2));
    for (const char* typed : {"0", "7", "x1", "", " "}) {
        SCOPED_TRACE(typed);
        platform.QueueCheck([this] {
            platform.Erase(
                go_to_line_ids::kLineField,
                static_cast<int>(platform.Control(go_to_line_ids::kLineField).text.size()));
        });
        platform.QueueType(go_to_line_ids::kLineField, typed);
        platform.QueueOk();
        // The dialog stays open after the message; Cancel leaves the caret alone.
        platform.QueueCheck([this] { EXPECT_EQ(platform.Top()->TemplateId(), 131); });
        platform.QueueCancel();
        platform.Command(ids::kGoToLine);
        const bool number = std::string(typed) == "0" || std::string(typed) == "7";
        EXPECT_EQ(NewMessages(), Strings{number ? messages::NoSuchLine(6)
                                                : std::string(messages::kLineNumberNeeded)});
        EXPECT_EQ(ListingControl().place, (LinePlace{2, 0}));
    }
}

TEST_F(ListingNavigation, TheOpenedLineIsMarkedUntilItIsClosedAndCompleteShowsTheStoredLine) {
    // The form opens with no line marked, whatever the state held before.
    EXPECT_EQ(ListingControl().markedLine, -1);
    OpenFiveLines();
    EXPECT_EQ(ListingControl().markedLine, -1);
    SelectLine(3);
    EXPECT_EQ(ListingControl().markedLine, 3);
    Pick(1, 2);
    platform.Click(ids::kComplete);
    EXPECT_EQ(ListingControl().markedLine, -1);
    EXPECT_EQ(ListingControl().shownLine, 3);

    // A new description is stored last, and the last line is shown.
    Pick(0, 1);
    platform.Click(ids::kComplete);
    EXPECT_EQ(ListingControl().shownLine, 5);

    // Delete Line closes the opened line as well; Cancel there keeps it open.
    SelectLine(1);
    EXPECT_EQ(ListingControl().markedLine, 1);
    platform.QueueAnswer(Answer::Cancel);
    platform.Click(ids::kDeleteLine);
    EXPECT_EQ(ListingControl().markedLine, 1);
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteLine);
    EXPECT_EQ(ListingControl().markedLine, -1);
}

TEST_F(ListingNavigation, DoubleClickOpensTheLineWhereSelectLineIsOffered) {
    OpenFiveLines();
    // The listing has the focus already and Select Line used it up: a double click still
    // opens the line.
    SelectLine(0);
    EXPECT_EQ(state.listingFocused, 0);
    platform.DoubleClick(ids::kListing, LineStart(2) + 3);
    EXPECT_EQ(Number(), "3");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"010"});
    EXPECT_EQ(ListingControl().markedLine, 2);
    EXPECT_EQ(state.listingFocused, 0);

    // Return in the listing opens the caret's line the same way, as often as pressed;
    // over a changed description it asks first, and Cancel keeps the description.
    platform.Caret(ids::kListing, LineStart(1));
    platform.Command(ids::kOpenCaretLine);
    platform.Command(ids::kOpenCaretLine);
    EXPECT_EQ(Number(), "2");
    Pick(0, 0);
    const Strings changed = Entries(ids::kDescriptionList);
    platform.QueueAnswer(Answer::Cancel);
    platform.Command(ids::kOpenCaretLine);
    EXPECT_EQ(NewMessages(), Strings{messages::kOpenLineWithUnstoredDescription});
    EXPECT_EQ(Entries(ids::kDescriptionList), changed);
    EXPECT_EQ(ListingControl().markedLine, 1);

    // Without Training or Recognition there is no Select Line, and nothing opens.
    platform.Click(ids::kRecognition);
    platform.DoubleClick(ids::kListing, 0);
    platform.Command(ids::kOpenCaretLine);
    EXPECT_EQ(Number(), "2");
    EXPECT_TRUE(NewMessages().empty());
}

TEST_F(ListingNavigation, SelectLineRefusesTheRecordWhoseIndexMeansNoLine) {
    OpenSetIn(ids::kRecognition);
    // A million records, grown by another program under the listing, and the caret on
    // the last of them, whose index is the number that stands for "no line open".
    constexpr int kMillion = 1000000;
    fs::resize_file(exp, static_cast<std::uintmax_t>(kMillion) * sizeof(ExperimentRecord));
    platform.Focus(ids::kListing);
    EXPECT_EQ(ListingControl().lines->Count(), kMillion + 1);
    platform.CaretAt(ids::kListing, {kMillion - 1, 0});

    platform.Click(ids::kSelectLine);
    EXPECT_EQ(NewMessages(), Strings{messages::CannotOpenLine(kMillion)});
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Number(), "");

    // The line before it opens.
    platform.CaretAt(ids::kListing, {kMillion - 2, 0});
    platform.Click(ids::kSelectLine);
    EXPECT_EQ(state.selectedLine, kMillion - 2);
    EXPECT_EQ(Number(), "999999");
}

TEST_F(ListingNavigation, RefreshCountsTheRecordsAndReadsOnlyTheLinesAskedFor) {
    constexpr int kRecords = 10000;
    std::vector<ExperimentRecord> records(kRecords, MakeRecord({"000"}));
    records.back() = MakeRecord({"012"});
    WriteRecords(exp, records);
    OpenSet();
    platform.Click(ids::kRecognition);

    // No long work, no line read: the listing knows its lines by the file's size.
    EXPECT_TRUE(platform.Work().empty());
    const auto lines = std::dynamic_pointer_cast<ExperimentLines>(ListingControl().lines);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->Count(), kRecords + 1);
    EXPECT_EQ(lines->BlocksRead(), 0);
    EXPECT_EQ(form.ListedRecords(), kRecords);
    // The state still holds the last record of the file, as after reading them all.
    EXPECT_EQ(CodeText(state.recordBuffer.cells[1]), "012");

    EXPECT_EQ(lines->Line(kRecords - 1), "10000)   012,");
    EXPECT_EQ(lines->Line(4095), "4096)   000,");
    platform.Focus(ids::kListing);
    platform.CaretAt(ids::kListing, {4095, 3});
    platform.Click(ids::kSelectLine);
    EXPECT_EQ(Number(), "4096");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"000"});
    EXPECT_LE(lines->BlocksRead(), 3);
}

TEST_F(ListingNavigation, TheListingShowsTheFileAsAnotherProgramLeftIt) {
    OpenFiveLines();
    platform.Focus(ids::kListing);
    platform.CaretAt(ids::kListing, {4, 0});
    const std::string five = Listing();
    auto append = [this](const ExperimentRecord& record) {
        std::ofstream file(exp, std::ios::app | std::ios::binary);
        file.write(reinterpret_cast<const char*>(&record), sizeof record);
    };

    // Appended: the next thing the user does sees the new line.
    append(MakeRecord({"013"}));
    platform.Focus(ids::kNameList);
    EXPECT_EQ(Listing(), five + "6)   013,\r\n");

    // A line written over in place, however soon after it was shown.
    {
        std::fstream file(exp, std::ios::in | std::ios::out | std::ios::binary);
        const ExperimentRecord record = MakeRecord({"099"});
        file.seekp(static_cast<std::streamoff>(sizeof record));
        file.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
    platform.Focus(ids::kListing);
    EXPECT_EQ(ListingControl().lines->Line(1), "2)   099,");

    // Cut back below the caret: the caret goes to the last line there is, and Select
    // Line opens the last record, as on the empty line after it.
    fs::resize_file(exp, 2 * sizeof(ExperimentRecord));
    platform.Click(ids::kSelectLine);
    EXPECT_EQ(Listing(), "1)   000,\r\n2)   099,\r\n");
    EXPECT_EQ(ListingControl().place.line, 2);
    EXPECT_EQ(Number(), "2");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"099"});

    // Another set put in its place under the same name.
    const fs::path other = exp.string() + ".new";
    WriteRecords(other, {MakeRecord({"010"}), MakeRecord({"011"}), MakeRecord({"012"})});
    fs::rename(other, exp);
    platform.Focus(ids::kNameList);
    EXPECT_EQ(Listing(), "1)   010,\r\n2)   011,\r\n3)   012,\r\n");
    EXPECT_TRUE(NewMessages().empty());
}

TEST_F(ListingNavigation, CompleteOnALargeSetReadsOnlyTheLinesShown) {
    constexpr int kRecords = 20000;
    WriteRecords(exp, std::vector<ExperimentRecord>(kRecords, MakeRecord({"000"})));
    OpenSetIn(ids::kRecognition);
    Pick(0, 1);
    platform.Click(ids::kComplete);
    const auto lines = std::dynamic_pointer_cast<ExperimentLines>(ListingControl().lines);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->Count(), kRecords + 2);
    EXPECT_EQ(ListingControl().shownLine, kRecords);
    EXPECT_EQ(lines->Line(kRecords), "20001)   001,");
    EXPECT_EQ(lines->BlocksRead(), 1);
}

TEST_F(ListingNavigation, DeletionReportsBothCopiesAndCannotStop) {
    OpenFiveLines();
    platform.StopWorkAfter(0);
    SelectLine(1);
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteLine);

    const auto& all = platform.Work();
    const auto deleting = std::find_if(all.begin(), all.end(), [](const WorkRecord& work) {
        return work.text == messages::kDeletingWork;
    });
    ASSERT_NE(deleting, all.end());
    EXPECT_FALSE(deleting->canStop || deleting->stopped);
    EXPECT_TRUE(deleting->ended);
    // Five records into the scratch file, four back.
    EXPECT_EQ(deleting->done, 9);
    EXPECT_EQ(deleting->total, 9);
    EXPECT_EQ(fs::file_size(exp), 4 * sizeof(ExperimentRecord));
}

} // namespace
} // namespace quillet::testing
