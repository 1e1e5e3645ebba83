#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/ListingLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using test::MakeRecord;
using test::RecordsBytes;
using Strings = std::vector<std::string>;

Strings AllLines(ListingLines& lines) {
    Strings all;
    for (int k = 0; k < lines.Count(); ++k)
        all.push_back(lines.Line(k));
    return all;
}

// Writes bytes over the file at offset, as another program does: same file, same size.
void WriteOver(const std::string& path, std::int64_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Append(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::app | std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ListingLineText, NumberCodesAndAssessmentWord) {
    EXPECT_EQ(ListingLineText(1, MakeRecord({"000", "011"}, kPositive)), "1)   000,011,  POSITIVE");
    EXPECT_EQ(ListingLineText(12, MakeRecord({"020"}, kNegative)), "12)   020,  NEGATIVE");
    EXPECT_EQ(ListingLineText(3, MakeRecord({"013"})), "3)   013,");
    EXPECT_EQ(ListingLineText(4, MakeRecord({})), "4)   ");
}

TEST(TextLines, SplitAtTheBreaksAndCountPositionsFromLengths) {
    TextLines lines("ab\r\ncde\r\n");
    EXPECT_EQ(AllLines(lines), (Strings{"ab", "cde", ""}));
    EXPECT_EQ(JoinedText(lines), "ab\r\ncde\r\n");
    EXPECT_EQ(TextLines("").Count(), 1);
    EXPECT_EQ(AllLines(*std::make_unique<TextLines>(" ")), Strings{" "});

    struct Case {
        std::int64_t pos;
        LinePlace place;
    };
    // A position inside a break goes to the end of its line; past the end, to the end.
    for (const Case& c : {Case{0, {0, 0}}, Case{2, {0, 2}}, Case{3, {0, 2}}, Case{4, {1, 0}},
                          Case{7, {1, 3}}, Case{9, {2, 0}}, Case{50, {2, 0}}, Case{-3, {0, 0}}}) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(PlaceOfCharacter(lines, c.pos), c.place);
    }
    EXPECT_EQ(CharacterOf(lines, {1, 2}), 6);
    EXPECT_EQ(CharacterOf(lines, {2, 0}), 9);
    EXPECT_EQ(CharacterOf(lines, {1, 99}), 7);
}

class ExperimentLinesTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::string path = folder.PathOf("run1.exp");
};

TEST_F(ExperimentLinesTest, LineKShowsRecordKAndTheBytesAfterTheLastRecordAreIgnored) {
    test::WriteFileBytes(path, RecordsBytes({MakeRecord({"000"}, kPositive), MakeRecord({"011"})}) +
                                   std::string(100, 'x'));
    ExperimentLines lines(path);
    EXPECT_EQ(lines.Records(), 2);
    EXPECT_EQ(AllLines(lines), (Strings{"1)   000,  POSITIVE", "2)   011,", ""}));
    EXPECT_EQ(lines.Line(7), "");
    EXPECT_EQ(lines.Line(-1), "");

    // A missing file lists nothing.
    ExperimentLines missing(folder.PathOf("none.exp"));
    EXPECT_EQ(AllLines(missing), Strings{""});
}

TEST_F(ExperimentLinesTest, ALargeSparseFileReadsOnlyTheBlocksAskedFor) {
    std::filesystem::path file(path);
    test::WriteFileBytes(path, "");
    std::filesystem::resize_file(file, std::uintmax_t{1000000} * kRecordSize);
    WriteOver(path, std::int64_t{765432} * kRecordSize, RecordsBytes({MakeRecord({"042"})}));
    ExperimentLines lines(path);
    EXPECT_EQ(lines.Count(), 1000001);
    EXPECT_EQ(lines.Line(765432), "765433)   042,");
    // A record of zero bytes has an empty code in each cell.
    const std::string commas(kCells, ',');
    EXPECT_EQ(lines.Line(999999), "1000000)   " + commas);
    EXPECT_EQ(lines.Line(765431), "765432)   " + commas);
    EXPECT_EQ(lines.BlocksRead(), 2);
}

TEST_F(ExperimentLinesTest, FollowsAnotherProgramsAppendsRewritesCutsAndReplacement) {
    test::WriteFileBytes(path, RecordsBytes({MakeRecord({"000"}), MakeRecord({"001"})}));
    ExperimentLines lines(path);
    EXPECT_EQ(lines.Line(1), "2)   001,");
    EXPECT_FALSE(lines.Check());

    // Appended.
    Append(path, RecordsBytes({MakeRecord({"002"})}));
    EXPECT_TRUE(lines.Check());
    EXPECT_EQ(AllLines(lines), (Strings{"1)   000,", "2)   001,", "3)   002,", ""}));

    // Cut back.
    std::filesystem::resize_file(path, kRecordSize);
    EXPECT_TRUE(lines.Check());
    EXPECT_EQ(AllLines(lines), (Strings{"1)   000,", ""}));

    // Replaced by another file under the same name.
    const std::string other = folder.PathOf("new.exp");
    test::WriteFileBytes(other, RecordsBytes({MakeRecord({"010"}), MakeRecord({"011"})}));
    std::filesystem::rename(other, path);
    EXPECT_TRUE(lines.Check());
    EXPECT_EQ(AllLines(lines), (Strings{"1)   010,", "2)   011,", ""}));

    // Removed.
    std::filesystem::remove(path);
    EXPECT_TRUE(lines.Check());
    EXPECT_EQ(AllLines(lines), Strings{""});
}

TEST_F(ExperimentLinesTest, AKeptLineIsNeverShownAfterTheRecordChanged) {
    // A record written over in place, at once after it was read: the size and perhaps
    // even the time of change are those seen before, yet the next look shows the change.
    test::WriteFileBytes(path, RecordsBytes({MakeRecord({"000"}), MakeRecord({"001"})}));
    ExperimentLines lines(path);
    EXPECT_EQ(lines.Line(0), "1)   000,");
    WriteOver(path, 0, RecordsBytes({MakeRecord({"099"}, kNegative)}));
    lines.Check();
    EXPECT_EQ(lines.Line(0), "1)   099,  NEGATIVE");

    // A file left alone keeps its lines without reading them again.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                               std::chrono::hours(1));
    EXPECT_TRUE(lines.Check());
    EXPECT_EQ(lines.Line(1), "2)   001,");
    const std::int64_t read = lines.BlocksRead();
    EXPECT_FALSE(lines.Check());
    EXPECT_EQ(lines.Line(0), "1)   099,  NEGATIVE");
    EXPECT_EQ(lines.BlocksRead(), read);
}

} // namespace
} // namespace quillet
