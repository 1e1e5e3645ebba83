// Files this program did not write: garbage in every field, short and oversized files,
// counts and boundaries no dialog accepts, names, codes and labels without their zero
// bytes, labels that do not match their slot. Opening, listing, picking every name and
// value, reopening lines, completing and deleting must neither crash nor hang nor
// touch memory outside a buffer (the sanitizer build runs these too), and whatever the
// program writes back stays well formed.

#include "Exercise.h"
#include "FaultSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillet::faults {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Bytes that look like nothing: the same every run.
std::string Garbage(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

ParameterRecord Range(int slot, std::int32_t count, double low, double upper) {
    return StoredParameter(slot, "Range", UNSET, count, low, upper);
}

// A used slot whose name and label fill their fields without a zero byte.
ParameterRecord Unterminated(int slot, const char* label) {
    ParameterRecord record = StoredParameter(slot, "x", 1, UNSET, UNSET, UNSET);
    std::memset(record.name, 'N', sizeof record.name);
    std::memcpy(record.label, label, sizeof record.label);
    return record;
}

ParameterRecord Labelled(int slot, const char* label, std::int32_t count) {
    ParameterRecord record = Range(slot, count, 0, 10);
    std::memset(record.label, 0, sizeof record.label);
    std::memcpy(record.label, label, std::strlen(label));
    return record;
}

struct DescriptionCase {
    const char* name;
    std::string bytes;
    int parameters; // name-list entries the exercise must have picked
};

class HostileDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(HostileDescription, IsListedPickedAndEditedSafely) {
    const DescriptionCase& c = GetParam();
    const exercise::Outcome outcome = [&] {
        TempFolder folder;
        return exercise::DescriptionFile(folder.Path().string(), c.bytes);
    }();
    for (const std::string& finding : outcome.findings)
        ADD_FAILURE() << finding;
    // Every parameter the file lists is picked twice in each composing mode.
    EXPECT_EQ(outcome.parametersPicked, 4 * c.parameters);
}

const DescriptionCase kDescriptions[] = {
    {"GarbageEverywhere", Garbage(kDescriptionFileSize, 7), 100},
    {"AllBytesFF", std::string(kDescriptionFileSize, '\xff'), 100},
    {"AllZeroBytes", std::string(kDescriptionFileSize, '\0'), 100},
    {"Empty", "", 0},
    {"ShortOfOneSlot", DescriptionFileBytes({Range(0, 3, 0, 9)}).substr(0, 200), 0},
    {"CutInsideTheSecondSlot",
     DescriptionFileBytes({Range(0, 3, 0, 9), Range(1, 2, 0, 1)}).substr(0, 400), 1},
    {"Oversized", DescriptionFileBytes({Range(0, 3, 0, 9)}) + Garbage(5000, 3), 1},
    {"ExtremeCounts",
     DescriptionFileBytes({Range(0, 2147483647, 0, 1), Range(1, -5, 0, 1),
                           Range(2, std::numeric_limits<std::int32_t>::min(), 0, 1),
                           Range(3, 51, -1, 1), StoredParameter(4, "Both", 1, 2147483647, 0, 1)}),
     5},
    {"NaNAndInfiniteBoundaries",
     DescriptionFileBytes({Range(0, 3, kNaN, 1), Range(1, 3, 0, kNaN), Range(2, 3, -kInf, kInf),
                           Range(3, 3, kInf, kInf), Range(4, 50, -1e300, 1e300),
                           Range(5, 0, 1, 1)}),
     6},
    {"NamesAndLabelsWithoutZeroBytes",
     DescriptionFileBytes({Unterminated(0, "00000000"), Unterminated(1, "01ABCDEF"),
                           Unterminated(2, "\xff\xff\xff\xff\xff\xff\xff\xff")}),
     3},
    {"LabelsThatDoNotMatchTheirSlot",
     DescriptionFileBytes({Labelled(0, "07", 3), Labelled(1, "ab", 3), Labelled(2, "", 3),
                           Labelled(3, "9", 3), Labelled(4, "-1", 3), Labelled(5, "99", 50)}),
     6},
};

INSTANTIATE_TEST_SUITE_P(Faults, HostileDescription, ::testing::ValuesIn(kDescriptions),
                         [](const auto& info) { return std::string(info.param.name); });

// Records whose every cell holds the given four code bytes, assessment and reserved.
std::string Records(int count, const char code[4], std::int32_t assessment,
                    std::int32_t reserved = 0) {
    ExperimentRecord record;
    for (auto& cell : record.cells) {
        std::memcpy(cell.code, code, 4);
        cell.reserved = reserved;
        cell.assessment = assessment;
    }
    return RecordsBytes(std::vector<ExperimentRecord>(static_cast<std::size_t>(count), record));
}

struct ExperimentCase {
    const char* name;
    std::string bytes;
};

class HostileExperiment : public ::testing::TestWithParam<ExperimentCase> {};

TEST_P(HostileExperiment, IsListedReopenedAndChangedSafely) {
    const ExperimentCase& c = GetParam();
    const exercise::Outcome outcome = [&] {
        TempFolder folder;
        return exercise::ExperimentFile(folder.Path().string(), c.bytes);
    }();
    for (const std::string& finding : outcome.findings)
        ADD_FAILURE() << finding;
    EXPECT_GT(outcome.linesOpened, 0);
}

const ExperimentCase kExperiments[] = {
    {"GarbageEverywhere", Garbage(3 * sizeof(ExperimentRecord), 11)},
    {"GarbageWithStrayBytes", Garbage(5 * sizeof(ExperimentRecord) + 700, 13)},
    {"Empty", ""},
    {"ShorterThanARecord", Garbage(sizeof(ExperimentRecord) - 1, 17)},
    {"CodesWithoutZeroBytes", Records(3, "ABCD", kPositive)},
    {"NoZeroByteAnywhere", std::string(3 * sizeof(ExperimentRecord), '\xff')},
    {"CodesOfOtherCells", Records(3, "99x", UNSET)},
    {"CodesOfTwoCharacters", Records(3, "07\0z", kNegative)},
    {"CodesWithLineBreaks", Records(4, "0\r\n\0", UNSET)},
    {"EmptyCodes", Records(2, "\0\0\0\0", UNSET)},
    {"ExtremeAssessments", Records(2, "01a", std::numeric_limits<std::int32_t>::min(), -1) +
                               Records(2, "02b", std::numeric_limits<std::int32_t>::max(), 7)},
    {"ThousandsOfLines", Records(2500, "000", UNSET)},
};

INSTANTIATE_TEST_SUITE_P(Faults, HostileExperiment, ::testing::ValuesIn(kExperiments),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet::faults
