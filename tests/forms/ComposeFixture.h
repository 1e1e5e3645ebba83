#pragma once

// A main form on the headless platform with a description set of three parameters
// in a folder of its own, which is also the working directory while a test runs.

#include "app/AppState.h"
#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"
#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "support/MainFormSteps.h"
#include "support/RecordFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

namespace quillet::testing {

namespace fs = std::filesystem;

using test::FileBytes;
using test::MakeRecord;
using test::RangeParameter;
using test::YesNoParameter;

inline std::vector<ExperimentRecord> ReadRecords(const fs::path& path) {
    const std::string bytes = FileBytes(path);
    std::vector<ExperimentRecord> records(bytes.size() / sizeof(ExperimentRecord));
    if (!records.empty())
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(ExperimentRecord));
    return records;
}

inline void WriteRecords(const fs::path& path, const std::vector<ExperimentRecord>& records) {
    test::WriteFileBytes(path, test::RecordsBytes(records));
}

// The codes of a record in cell order, "@@@@" cells left out.
inline std::vector<std::string> Codes(const ExperimentRecord& record) {
    std::vector<std::string> codes;
    for (const auto& cell : record.cells) {
        if (!IsEmptyCode(cell))
            codes.push_back(CodeText(cell));
    }
    return codes;
}

// Checks the bytes of a stored record: each cell holds its code and a zero byte or
// "@@@@", reserved 0, cell 0 the assessment and every other cell UNSET.
inline void ExpectStored(const ExperimentRecord& record, std::initializer_list<const char*> codes,
                         std::int32_t assessment) {
    const ExperimentRecord expected = MakeRecord(codes, assessment);
    for (int k = 0; k < kCells; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        EXPECT_EQ(std::string(record.cells[k].code, 4), std::string(expected.cells[k].code, 4));
        EXPECT_EQ(record.cells[k].reserved, 0);
        EXPECT_EQ(record.cells[k].assessment, expected.cells[k].assessment);
    }
}

class ComposeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of the same test in other builds apart.
        dir = fs::temp_directory_path() / ("quillet-" + std::string(info->test_suite_name()) + "-" +
                                           info->name() + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        previousDir = fs::current_path();
        fs::current_path(dir);

        dsc = dir / "run1.dsc";
        exp = dir / "run1.exp";
        trn = dir / "run1.trn";
        ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc.string()), IoStatus::Ok);
        // Slots of the set: 00 Colour (Yes/No), 01 Size (0..100 in 4), 02 Temperature
        // (0..50 in 25, so value 18 is coded "02j").
        for (const auto& parameter : {YesNoParameter("Colour"), RangeParameter("Size", 0, 100, 4),
                                      RangeParameter("Temperature", 0, 50, 25)}) {
            ASSERT_EQ(StoreNewParameter(NoHistory(), dsc.string(), parameter).outcome,
                      StoreResult::Outcome::Stored);
        }

        InitialiseAppState(state);
        platform.SetMainWindow(form);
        platform.Open(form);
    }

    void TearDown() override {
        platform.Close(form);
        fs::current_path(previousDir);
        std::error_code error;
        fs::remove_all(dir, error);
    }

    // File, Open Description, run1.dsc.
    void OpenSet() {
        platform.QueueFileChoice(dsc.string());
        platform.Command(ids::kOpenDescription);
    }
    void OpenSetIn(int modeBox) {
        OpenSet();
        platform.Click(modeBox);
    }

    // Picks the parameter at position pos of the name list, then value v, then Value
    // Selected.
    void Pick(int pos, int v) { test::PickValue(platform, pos, v); }

    // Puts the caret at the start of listing line line and clicks Select Line.
    void SelectLine(int line) { test::SelectListingLine(platform, form, line); }

    std::vector<std::string> Entries(int id) const { return platform.Control(form, id).entries; }
    std::string Listing() const { return ShownText(platform.Control(form, ids::kListing)); }
    std::string Number() const { return platform.Control(form, ids::kDescriptionNumber).text; }

    // The texts of the message boxes shown since the last call.
    std::vector<std::string> NewMessages() {
        std::vector<std::string> texts;
        const auto& all = platform.Messages();
        for (; seenMessages < all.size(); ++seenMessages)
            texts.push_back(all[seenMessages].text);
        return texts;
    }

    fs::path dir, previousDir, dsc, exp, trn;
    HeadlessPlatform platform;
    AppState state;
    VormexDlg form{platform, state};
    std::size_t seenMessages = 0;
};

} // namespace quillet::testing
