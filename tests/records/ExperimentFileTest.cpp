/*
 * Tests how experiment records are reset, read, appended, overwritten and deleted in a file of
 * records laid end to end. Integer tags stand for records: Tagged makes a record from a tag,
 * BytesOf makes the expected file contents from a list of tags, and whole files are compared byte
 * by byte. The fixture gives each test its own folder, with one path for the set and one for the
 * scratch file that deletions use.
 */
#include "support/FileSizeLimit.h"
#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/ExperimentRecord.h"
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadBytes;
using test::Slice;
using test::TempFolder;
using test::WriteBytes;

// A record told apart by its tag: the value code of cell 0 and the assessment.
ExperimentRecord Tagged(int tag) {
    // Tags 0 to 2499 give distinct records, as cell 0 takes the remainder by 50 and cell 1 the
    // quotient: tag 1500 puts value 0 in cell 0 and value 30 in cell 1. From 2500 on they repeat.
    ExperimentRecord record;
    ResetExperimentRecord(record);
    const std::string code = ValueCode(0, tag % 50);
    std::memcpy(record.cells[0].code, code.c_str(), 4);
    std::memcpy(record.cells[1].code, ValueCode(1, tag / 50 % 50).c_str(), 4);
    record.cells[0].assessment = tag % 2 == 0 ? kPositive : kNegative;
    return record;
}

Bytes BytesOf(const std::vector<int>& tags) {
    Bytes bytes;
    for (int tag : tags) {
        const ExperimentRecord record = Tagged(tag);
        const auto* p = reinterpret_cast<const unsigned char*>(&record);
        bytes.insert(bytes.end(), p, p + sizeof record);
    }
    return bytes;
}

// In a file stored from this list a record's tag equals its index, which lets the deletion cases
// name records by index.
std::vector<int> Range(int n) {
    std::vector<int> tags;
    for (int i = 0; i < n; ++i)
        tags.push_back(i);
    return tags;
}

// Reserved fields count too, which works because Tagged starts from the reset state and leaves no
// byte undefined.
bool SameRecord(const ExperimentRecord& a, const ExperimentRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ExperimentRecord, ResetStateIsMarkersZeroAndUnset) {
    ExperimentRecord record;
    // The fill value occurs nowhere in the reset state, so a byte that the reset skips shows up in
    // the comparison below.
    std::memset(&record, 0x5A, sizeof record);
    ResetExperimentRecord(record);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (int k = 0; k < 100; ++k) {
        // A cell takes 12 bytes and a record 100 cells, so 1200 bytes. Raw bytes are compared
        // instead of fields because files hold exactly this layout and byte order.
        const Bytes cell(bytes + k * 12, bytes + k * 12 + 12);
        EXPECT_EQ(cell, (Bytes{'@', '@', '@', '@', 0, 0, 0, 0, 0x3F, 0x42, 0x0F, 0x00})) << k;
    }
    EXPECT_TRUE(IsEmptyCode(record.cells[5]));
    EXPECT_EQ(CodeText(record.cells[5]), "@@@@");
}

TEST(ExperimentRecord, CodeTextStaysWithinItsField) {
    ExperimentCell cell;
    std::memcpy(cell.code, "05@", 4);
    cell.reserved = 0;
    EXPECT_EQ(CodeText(cell), "05@");
    EXPECT_FALSE(IsEmptyCode(cell));
    // Garbage with no zero byte anywhere near: only the four bytes of the field.
    std::memcpy(cell.code, "ABCD", 4);
    cell.reserved = 0x48474645;
    cell.assessment = 0x4C4B4A49;
    EXPECT_EQ(CodeText(cell), "ABCD");
}

class ExperimentFile : public ::testing::Test {
protected:
    // Must be declared before the two paths: members are initialized in this order, and both
    // initializers use the folder.
    TempFolder folder;
    std::string trn = folder.PathOf("run1.trn");
    std::string scratch = folder.PathOf("ExperimentSet.tmp");

    void Store(const std::vector<int>& tags) { WriteBytes(trn, BytesOf(tags)); }
};

TEST_F(ExperimentFile, CountsWholeRecordsOnly) {
    Bytes bytes = BytesOf({7, 8});
    // Two records take 2400 bytes, so the last 100 are a torn tail that must not count as a third
    // record.
    bytes.resize(2500, 0xEE);
    WriteBytes(trn, bytes);

    File file;
    ASSERT_TRUE(file.Open(trn, OpenMode::Read));
    EXPECT_EQ(CountExperimentRecords(file), 2);
    // Starting from a known record lets the check after the two failed reads show that they left
    // the buffer alone.
    ExperimentRecord record = Tagged(1);
    EXPECT_FALSE(ReadExperimentRecord(file, 2, record)); // only 100 stray bytes there
    EXPECT_FALSE(ReadExperimentRecord(file, -1, record));
    EXPECT_TRUE(SameRecord(record, Tagged(1)));
    EXPECT_TRUE(ReadExperimentRecord(file, 1, record));
    EXPECT_TRUE(SameRecord(record, Tagged(8)));
    EXPECT_TRUE(ReadExperimentRecord(file, 0, record));
    EXPECT_TRUE(SameRecord(record, Tagged(7)));
}

TEST_F(ExperimentFile, AppendCreatesAMissingFileAndAddsAtTheEnd) {
    ASSERT_EQ(AppendExperimentRecord(NoHistory(), trn, Tagged(1)), IoStatus::Ok);
    EXPECT_EQ(ReadBytes(trn), BytesOf({1}));
    ASSERT_EQ(AppendExperimentRecord(NoHistory(), trn, Tagged(2)), IoStatus::Ok);
    EXPECT_EQ(ReadBytes(trn), BytesOf({1, 2}));
    EXPECT_EQ(AppendExperimentRecord(NoHistory(), folder.PathOf("no/such/folder.trn"), Tagged(1)),
              IoStatus::OpenFailed);
}

TEST_F(ExperimentFile, OverwriteWritesOnlyAnExistingRecord) {
    Store({1, 2, 3});
    ASSERT_EQ(OverwriteExperimentRecord(NoHistory(), trn, 1, Tagged(9)), IoStatus::Ok);
    EXPECT_EQ(ReadBytes(trn), BytesOf({1, 9, 3}));
    // An index past the end would leave a gap of zero bytes: nothing is written.
    for (int i : {3, 5, -1, UNSET})
        EXPECT_NE(OverwriteExperimentRecord(NoHistory(), trn, i, Tagged(4)), IoStatus::Ok) << i;
    // Index 3 is the first one past the three records, so this also shows that overwriting does
    // not double as appending.
    EXPECT_EQ(ReadBytes(trn), BytesOf({1, 9, 3}));
}

TEST_F(ExperimentFile, EmptyingTruncatesOrCreates) {
    Store({1, 2});
    ASSERT_EQ(EmptyExperimentFile(NoHistory(), trn), IoStatus::Ok);
    EXPECT_TRUE(fs::exists(trn));
    EXPECT_EQ(fs::file_size(trn), 0u);

    const std::string missing = folder.PathOf("run1.exp");
    ASSERT_EQ(EmptyExperimentFile(NoHistory(), missing), IoStatus::Ok);
    EXPECT_TRUE(fs::exists(missing));
    EXPECT_EQ(fs::file_size(missing), 0u);

    EXPECT_EQ(EmptyExperimentFile(NoHistory(), folder.PathOf("no/such/run1.exp")),
              IoStatus::OpenFailed);
    EXPECT_EQ(EmptyExperimentFile(NoHistory(), ""), IoStatus::OpenFailed);
}

// One row of the deletion table: a file of count records, the index to delete and the tags left.
// In these rows the buffer ends up with the last remaining record, or keeps its contents when none
// remains.
struct DeleteCase {
    const char* what;
    int count;
    int index;
    std::vector<int> left;
    int lastTag; // what the record buffer holds afterwards; -1 for "as before"
};

// googletest finds this function by argument-dependent lookup, so it must stay in the namespace of
// DeleteCase; failures then show the row's name instead of raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.what;
}

class DeleteTable : public ExperimentFile, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTable, KeepsTheOrderOfTheOthers) {
    const DeleteCase& c = GetParam();
    Store(Range(c.count));
    ExperimentRecord buffer = Tagged(99);

    const DeleteResult result = DeleteExperimentRecord(NoHistory(), trn, c.index, scratch, buffer);

    // An index outside the file also counts as success: with index -1 nothing is deleted, yet the
    // buffer still ends up with the last record.
    EXPECT_TRUE(result.Done());
    EXPECT_EQ(ReadBytes(trn), BytesOf(c.left));
    // The scratch file is left on disk, emptied.
    EXPECT_TRUE(std::filesystem::exists(scratch));
    EXPECT_EQ(std::filesystem::file_size(scratch), 0U);
    EXPECT_TRUE(SameRecord(buffer, Tagged(c.lastTag < 0 ? 99 : c.lastTag)));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteTable,
                         ::testing::Values(DeleteCase{"first", 3, 0, {1, 2}, 2},
                                           DeleteCase{"middle", 3, 1, {0, 2}, 2},
                                           DeleteCase{"last", 3, 2, {0, 1}, 1},
                                           DeleteCase{"only", 1, 0, {}, -1},
                                           DeleteCase{"negative index", 3, -1, {0, 1, 2}, 2},
                                           DeleteCase{"index at the count", 3, 3, {0, 1, 2}, 2},
                                           DeleteCase{"unset index", 3, UNSET, {0, 1, 2}, 2},
                                           DeleteCase{"empty file", 0, 0, {}, -1},
                                           // More records than one copied block holds.
                                           DeleteCase{"in a long file", 2100, 1500,
                                                      [] {
                                                          std::vector<int> tags = Range(2100);
                                                          tags.erase(tags.begin() + 1500);
                                                          return tags;
                                                      }(),
                                                      2099}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the texts of the rows have to stay distinct after the
                             // replacement: "empty file" becomes empty_file.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(ExperimentFile, DeletionIgnoresStrayBytesAfterTheLastRecord) {
    Bytes bytes = BytesOf({0, 1, 2});
    // The file now has 3607 bytes; the 2400 expected afterwards show that the tail is dropped and
    // not carried along.
    bytes.resize(bytes.size() + 7, 0xEE);
    WriteBytes(trn, bytes);
    ExperimentRecord buffer{};
    EXPECT_TRUE(DeleteExperimentRecord(NoHistory(), trn, 0, scratch, buffer).Done());
    EXPECT_EQ(ReadBytes(trn), BytesOf({1, 2}));
}

TEST_F(ExperimentFile, DeletionKeepsTheFilesRights) {
    Store({0, 1});
    // These rights, 0640, differ from the 0644 that a common umask gives a new file, so a
    // replacement file made without copying the rights would show.
    fs::permissions(trn, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ExperimentRecord buffer{};
    ASSERT_TRUE(DeleteExperimentRecord(NoHistory(), trn, 0, scratch, buffer).Done());
    EXPECT_EQ(fs::status(trn).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ExperimentFile, DeletionThroughALinkRewritesTheLinkedFile) {
    TempFolder elsewhere;
    const std::string target = elsewhere.PathOf("stored.trn");
    WriteBytes(target, BytesOf({0, 1, 2}));
    fs::create_symlink(target, trn);
    ExperimentRecord buffer{};
    ASSERT_TRUE(DeleteExperimentRecord(NoHistory(), trn, 1, scratch, buffer).Done());
    // Renaming a new file over the link would leave a regular file here and the old records in the
    // target; the two checks together rule that out.
    EXPECT_TRUE(fs::is_symlink(trn));
    EXPECT_EQ(ReadBytes(target), BytesOf({0, 2}));
}

// The scratch file on a full disk: nothing may be lost. (A link to /dev/full is no
// scratch file the program writes: the disk is full for every file meanwhile.)
class DeleteOnFullDisk : public ExperimentFile, public ::testing::WithParamInterface<int> {};

TEST_P(DeleteOnFullDisk, KeepsEveryRecordAndSaysSo) {
    Store(Range(GetParam()));
    const Bytes before = ReadBytes(trn);
    ExperimentRecord buffer = Tagged(99);

    DeleteResult result;
    {
        // The block confines the limit to the deletion, so the later checks run without it. If the
        // limit did not take hold, the test stops, as the deletion would prove nothing.
        const test::FileSizeLimit fullDisk(0);
        ASSERT_TRUE(fullDisk.Held());
        result = DeleteExperimentRecord(NoHistory(), trn, 1, scratch, buffer);
    }

    EXPECT_FALSE(result.Done());
    EXPECT_EQ(result.outcome, DeleteResult::Outcome::ScratchWriteFailed);
    EXPECT_EQ(ReadBytes(trn), before);
}

// A few records fail when the buffer is written out, many already while copying.
INSTANTIATE_TEST_SUITE_P(Sizes, DeleteOnFullDisk, ::testing::Values(3, 1000));

TEST_F(ExperimentFile, ScratchFileThatCannotBeOpenedChangesNothing) {
    Store({0, 1, 2});
    const Bytes before = ReadBytes(trn);
    fs::create_directory(folder.PathOf("a folder"));
    // One path is itself a folder, the other lies in a folder that does not exist. The set is
    // stored once, before the loop, so the second round relies on the first having changed
    // nothing.
    for (const std::string& path :
         {folder.PathOf("a folder"), folder.PathOf("no such folder/ExperimentSet.tmp")}) {
        SCOPED_TRACE(path);
        ExperimentRecord buffer = Tagged(99);
        const DeleteResult result = DeleteExperimentRecord(NoHistory(), trn, 0, path, buffer);
        EXPECT_EQ(result.outcome, DeleteResult::Outcome::ScratchNotOpened);
        EXPECT_EQ(ReadBytes(trn), before);
        EXPECT_TRUE(SameRecord(buffer, Tagged(99)));
    }
}

TEST_F(ExperimentFile, MissingExperimentFileIsNotCreatedByDeletion) {
    ExperimentRecord buffer{};
    // Appending and emptying create a missing file; deletion reports failure instead.
    const DeleteResult result = DeleteExperimentRecord(NoHistory(), trn, 0, scratch, buffer);
    EXPECT_FALSE(result.Done());
    EXPECT_FALSE(fs::exists(trn));
}

TEST_F(ExperimentFile, ReadOnlyFolderDeletesInPlaceOrLosesNothing) {
    TempFolder locked;
    const std::string path = locked.PathOf("run1.exp");
    WriteBytes(path, BytesOf({0, 1, 2}));
    // Without write permission on the folder, no file in it can be created, renamed or removed,
    // though run1.exp itself can still be written. The scratch file lies in another folder. A
    // process with root rights is not held back by this.
    fs::permissions(locked.Path(), fs::perms::owner_read | fs::perms::owner_exec);

    ExperimentRecord buffer{};
    const DeleteResult result = DeleteExperimentRecord(NoHistory(), path, 0, scratch, buffer);

    // The rights come back before the checks, since removing the folder's contents later needs
    // write permission on it.
    fs::permissions(locked.Path(), fs::perms::owner_all);
    if (result.Done()) {
        EXPECT_EQ(ReadBytes(path), BytesOf({1, 2}));
    } else {
        // Every record but the deleted one is whole in one of the two files.
        EXPECT_TRUE(ReadBytes(path) == BytesOf({0, 1, 2}) || ReadBytes(scratch) == BytesOf({1, 2}));
    }
    // No stray file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(locked.Path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace quillet
