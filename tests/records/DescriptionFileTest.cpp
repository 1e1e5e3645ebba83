#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/ParameterRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quillet {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::Slice;
using test::TempFolder;
using test::WriteBytes;

// How UNSET is stored in an int and in a double field. Spelling out the bytes makes the tests fix
// the byte order on disk as well.
const Bytes kUnsetInt = {0x3F, 0x42, 0x0F, 0x00};
const Bytes kUnsetDouble = {0x00, 0x00, 0x00, 0x00, 0x7E, 0x84, 0x2E, 0x41};

ParameterRecord Named(const std::string& name, std::int32_t yesNo = 1,
                      std::int32_t subrangeCount = UNSET, double low = UNSET,
                      double upper = UNSET) {
    ParameterRecord record;
    // Zeroing the whole record also leaves its label empty, so a label found in the file after a
    // store cannot have come from the caller.
    std::memset(&record, 0, sizeof record);
    // The copy is capped at the size of the field. A shorter name is followed by the zero bytes
    // set above, which end it.
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name));
    record.yesNo = yesNo;
    record.subrangeCount = subrangeCount;
    record.lowBoundary = low;
    record.upperBoundary = upper;
    return record;
}

// Two decimal digits and six zero bytes: 37 gives '3', '7' and then zeros. This holds for k from 0
// to 99.
Bytes Label(int k) {
    Bytes label(8, 0);
    label[0] = static_cast<unsigned char>('0' + k / 10);
    label[1] = static_cast<unsigned char>('0' + k % 10);
    return label;
}

Bytes Repeat(unsigned char byte, std::size_t count) {
    return Bytes(count, byte);
}

// A failed load marks the test as failed but still returns the table, so the caller runs on.
ParameterTable Load(const std::string& path) {
    ParameterTable table{};
    EXPECT_TRUE(LoadParameterTable(path, table));
    return table;
}

class DescriptionFile : public ::testing::Test {
protected:
    TempFolder folder;
    std::string dsc = folder.PathOf("run1.dsc");
    void SetUp() override { ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok); }
};

TEST_F(DescriptionFile, FreshFileHasOneHundredFreeSlotsByteForByte) {
    const Bytes bytes = ReadBytes(dsc);
    // Fatal, since the loop below indexes up to the last slot: 100 slots of 288 bytes make 28800.
    ASSERT_EQ(bytes.size(), 28800u);
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        // Within a slot the name takes bytes 0 to 255, an int follows at 256, the label at 260,
        // another int at 268 and the two doubles at 272 and 280, which ends the slot at 288.
        const std::size_t at = static_cast<std::size_t>(k) * 288;
        EXPECT_EQ(Slice(bytes, at, 255), Repeat('@', 255));
        EXPECT_EQ(bytes[at + 255], 0);
        EXPECT_EQ(Slice(bytes, at + 256, 4), kUnsetInt);
        EXPECT_EQ(Slice(bytes, at + 260, 8), Label(k));
        EXPECT_EQ(Slice(bytes, at + 268, 4), kUnsetInt);
        EXPECT_EQ(Slice(bytes, at + 272, 8), kUnsetDouble);
        EXPECT_EQ(Slice(bytes, at + 280, 8), kUnsetDouble);
    }
}

TEST_F(DescriptionFile, CreatingAgainReplacesWhatWasThere) {
    const Bytes fresh = ReadBytes(dsc);
    WriteBytes(dsc, Bytes(40000, 'x'));
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    EXPECT_EQ(ReadBytes(dsc), fresh);
}

TEST_F(DescriptionFile, StoredSlotHasNameBlanksAndTheSlotsLabel) {
    const StoreResult first = StoreNewParameter(NoHistory(), dsc, Named("Heated"));
    const StoreResult second =
        StoreNewParameter(NoHistory(), dsc, Named("Pressure", UNSET, 4, -1.0, 1.0));
    ASSERT_EQ(first.outcome, StoreResult::Outcome::Stored);
    EXPECT_EQ(first.slot, 0);
    EXPECT_EQ(second.slot, 1);

    const Bytes bytes = ReadBytes(dsc);
    ASSERT_EQ(bytes.size(), 28800u);
    Bytes name(256, ' ');
    std::memcpy(name.data(), "Pressure", 9);
    name[255] = 0;
    EXPECT_EQ(Slice(bytes, 288, 256), name);
    EXPECT_EQ(Slice(bytes, 288 + 256, 4), kUnsetInt);
    EXPECT_EQ(Slice(bytes, 288 + 260, 8), Label(1));
    EXPECT_EQ(Slice(bytes, 288 + 268, 4), (Bytes{4, 0, 0, 0}));
    EXPECT_EQ(Slice(bytes, 288 + 272, 8), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0xBF})); // -1.0
    EXPECT_EQ(Slice(bytes, 288 + 280, 8), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F})); // 1.0
    // Everything after the two stored slots is as created.
    const std::string reference = folder.PathOf("fresh.dsc");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), reference), IoStatus::Ok);
    EXPECT_EQ(Slice(bytes, 576, 28800), Slice(ReadBytes(reference), 576, 28800));

    const ParameterTable table = Load(dsc);
    EXPECT_EQ(NameText(table[0]), "Heated");
    EXPECT_EQ(table[0].yesNo, 1);
    EXPECT_EQ(table[0].subrangeCount, UNSET);
    EXPECT_TRUE(IsFreeSlot(table[2]));
}

TEST_F(DescriptionFile, ClearedSlotIsReusedFirstAndLabelsNeverMove) {
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, Named(name)).outcome,
                  StoreResult::Outcome::Stored);
    ParameterTable table = Load(dsc);
    ClearParameterSlot(table[1]);
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc, 1, table[1]), IoStatus::Ok);

    table = Load(dsc);
    EXPECT_TRUE(IsFreeSlot(table[1]));
    EXPECT_EQ(LabelText(table[1]), "01");
    EXPECT_EQ(table[1].name[255], '\0');

    EXPECT_EQ(StoreNewParameter(NoHistory(), dsc, Named("e")).slot, 1);
    EXPECT_EQ(StoreNewParameter(NoHistory(), dsc, Named("f")).slot, 4);
    table = Load(dsc);
    const char* expected[] = {"a", "e", "c", "d", "f"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(NameText(table[static_cast<std::size_t>(k)]), expected[k]);
        EXPECT_EQ(LabelText(table[static_cast<std::size_t>(k)]), ParameterLabels[k]);
    }
}

TEST_F(DescriptionFile, NameOf255CharactersFillsTheField) {
    const std::string name(255, 'n');
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, Named(name)).slot, 0);
    const Bytes bytes = ReadBytes(dsc);
    EXPECT_EQ(Slice(bytes, 0, 255), Repeat('n', 255));
    EXPECT_EQ(bytes[255], 0);
    EXPECT_EQ(NameText(Load(dsc)[0]), name);
}

TEST_F(DescriptionFile, RefusedStoresWriteNothing) {
    // A name that begins with a blank is never stored.
    const Bytes before = ReadBytes(dsc);
    EXPECT_EQ(StoreNewParameter(NoHistory(), dsc, Named(" late")).outcome,
              StoreResult::Outcome::NameBlank);
    EXPECT_EQ(ReadBytes(dsc), before);

    // A full file has no free slot.
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, Named("p" + std::to_string(k))).slot, k);
    const Bytes full = ReadBytes(dsc);
    const StoreResult extra = StoreNewParameter(NoHistory(), dsc, Named("one too many"));
    EXPECT_EQ(extra.outcome, StoreResult::Outcome::NoFreeSlot);
    EXPECT_EQ(extra.slot, -1);
    EXPECT_EQ(ReadBytes(dsc), full);
}

TEST_F(DescriptionFile, NameOfTenAtSignsIsStoredButCountsAsFree) {
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, Named("@@@@@@@@@@ ten")).slot, 0);
    EXPECT_EQ(Slice(ReadBytes(dsc), 0, 15),
              (Bytes{'@', '@', '@', '@', '@', '@', '@', '@', '@', '@', ' ', 't', 'e', 'n', 0}));
    EXPECT_TRUE(IsFreeSlot(Load(dsc)[0]));
    // Nine are not enough to make a slot free.
    EXPECT_FALSE(IsFreeSlot(Named("@@@@@@@@@x")));
    EXPECT_EQ(StoreNewParameter(NoHistory(), dsc, Named("next")).slot, 0);
}

TEST_F(DescriptionFile, WritesNeedAnExistingFile) {
    const std::string missing = folder.PathOf("missing.dsc");
    EXPECT_EQ(WriteParameterSlot(NoHistory(), missing, 3, Named("x")), IoStatus::OpenFailed);
    EXPECT_EQ(StoreNewParameter(NoHistory(), missing, Named("x")).outcome,
              StoreResult::Outcome::OpenFailed);
    EXPECT_FALSE(std::filesystem::exists(missing));

    ParameterTable table = Load(dsc);
    const ParameterTable before = table;
    EXPECT_FALSE(LoadParameterTable(missing, table));
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
}

TEST_F(DescriptionFile, ShortFileReadsItsMissingSlotsAsFree) {
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, Named("kept")).slot, 0);
    Bytes bytes = ReadBytes(dsc);
    bytes.resize(288 + 100); // slot 0 whole, slot 1 cut off
    WriteBytes(dsc, bytes);

    ParameterTable table{};
    ASSERT_TRUE(LoadParameterTable(dsc, table));
    EXPECT_EQ(NameText(table[0]), "kept");
    for (int k = 1; k < 100; ++k) {
        EXPECT_TRUE(IsFreeSlot(table[static_cast<std::size_t>(k)])) << k;
        EXPECT_EQ(LabelText(table[static_cast<std::size_t>(k)]), ParameterLabels[k]);
    }
    // The next parameter goes into slot 1, over the cut-off bytes, at its own offset.
    EXPECT_EQ(StoreNewParameter(NoHistory(), dsc, Named("next")).slot, 1);
    bytes = ReadBytes(dsc);
    ASSERT_EQ(bytes.size(), 576u);
    EXPECT_EQ(Slice(bytes, 288 + 260, 8), Label(1));
}

} // namespace
} // namespace quillet
