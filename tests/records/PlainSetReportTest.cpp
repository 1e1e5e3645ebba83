// The fast set report against the plain one: random sets of every kind of record, and
// sets whose descriptions were picked so that their keys crowd into a few entries of
// the fast report's table.

#include "support/CompareReports.h"
#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/PlainSetReport.h"
#include "records/SetReport.h"
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

using test::TempFolder;

struct RandomSet {
    std::vector<ParameterRecord> slots; // FreeSlot or used, in slot order
    std::vector<int> used;              // the slots in use
    std::mt19937 random;

    explicit RandomSet(unsigned seed) : random(seed) {
        for (int k = 0; k < kParameterSlots; ++k)
            slots.push_back(FreeSlot(k));
        const int count = Below(8) + 1;
        for (int n = 0; n < count; ++n) {
            // Mostly in the first cells, some far out, where other groups of cells lie.
            const int k = Below(4) == 0 ? Below(kParameterSlots) : Below(20);
            if (!IsFreeSlot(slots[static_cast<std::size_t>(k)]))
                continue;
            const bool yesNo = Below(3) == 0;
            slots[static_cast<std::size_t>(k)] =
                test::StoredParameter(k, ("P" + std::to_string(k)).c_str(), yesNo ? 1 : UNSET,
                                      yesNo ? UNSET : Below(50) + 1, 0, 100);
            used.push_back(k);
        }
        std::sort(used.begin(), used.end());
    }

    int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
    int ValuesOf(int k) const {
        const ParameterRecord& p = slots[static_cast<std::size_t>(k)];
        return p.yesNo == 1 ? 2 : p.subrangeCount;
    }

    // A description of values only, or with one code of the kinds that go stale.
    ExperimentRecord Description(bool stale) {
        ExperimentRecord record;
        ResetExperimentRecord(record);
        for (const int k : used) {
            if (Below(3) == 0)
                continue;
            const std::string code = ValueCode(k, Below(ValuesOf(k)));
            std::memset(record.cells[k].code, 0, 4);
            std::memcpy(record.cells[k].code, code.data(), 3);
        }
        if (stale) {
            const int k =
                Below(4) == 0
                    ? Below(kCells)
                    : used[static_cast<std::size_t>(Below(static_cast<int>(used.size())))];
            char* code = record.cells[k].code;
            switch (Below(5)) {
            case 0: { // a symbol past the parameter's values
                const int values = ValueCount(k);
                std::memcpy(code, ValueCode(k, 0).c_str(), 4);
                code[2] = values > 0 && values < kValueSymbolCount
                              ? ValueSymbols[static_cast<std::size_t>(values)]
                              : '!';
                break;
            }
            case 1: // another cell's label
                std::memcpy(code, ValueCode((k + 1) % kCells, 0).c_str(), 4);
                break;
            case 2: // a fourth character
                std::memcpy(code, ValueCode(k, 0).c_str(), 3);
                code[3] = 'x';
                break;
            case 3: // short
                std::memcpy(code, ValueCode(k, 0).c_str(), 2);
                code[2] = code[3] = '\0';
                break;
            default: // any bytes
                for (int b = 0; b < 4; ++b)
                    code[b] = static_cast<char>(random());
            }
        }
        return record;
    }
    int ValueCount(int k) const {
        return IsFreeSlot(slots[static_cast<std::size_t>(k)]) ? 0 : ValuesOf(k);
    }

    std::int32_t Assessment() {
        const std::int32_t kinds[] = {kPositive, kNegative, kPositive, kNegative, UNSET, 7};
        return kinds[Below(6)];
    }

    // Records drawn from pool, each with an assessment in training.
    std::vector<ExperimentRecord> Set(const std::vector<ExperimentRecord>& pool, int count,
                                      bool training) {
        std::vector<ExperimentRecord> records;
        for (int n = 0; n < count; ++n) {
            ExperimentRecord record =
                pool[static_cast<std::size_t>(Below(static_cast<int>(pool.size())))];
            record.cells[0].assessment = training || Below(8) == 0 ? Assessment() : UNSET;
            records.push_back(record);
        }
        return records;
    }
};

// Both reports of the files, at a limit that cuts every list and at one that cuts none.
void ExpectSameReports(const std::string& dsc, const std::string& trn, const std::string& exp) {
    for (const std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{100000}}) {
        SetReport fast;
        SetReport plain;
        const SetReportResult fastResult = MakeSetReport(dsc, trn, exp, limit, fast);
        const SetReportResult plainResult = MakePlainSetReport(dsc, trn, exp, limit, plain);
        ASSERT_EQ(fastResult.outcome, plainResult.outcome) << "limit " << limit;
        if (fastResult.Done()) {
            EXPECT_EQ(test::ReportDifference(fast, plain), "") << "limit " << limit;
        }
    }
}

TEST(PlainSetReport, AgreesWithTheFastOneOnRandomSets) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomSet set(seed);
        TempFolder folder;
        const std::string dsc = folder.PathOf("r.dsc");
        const std::string trn = folder.PathOf("r.trn");
        const std::string exp = folder.PathOf("r.exp");
        test::WriteFileBytes(dsc, test::DescriptionFileBytes(set.slots));
        std::vector<ExperimentRecord> pool;
        const int distinct = set.Below(60) + 1;
        for (int n = 0; n < distinct; ++n)
            pool.push_back(set.Description(set.Below(6) == 0));
        std::string training = test::RecordsBytes(set.Set(pool, set.Below(300), true));
        // Now and then a cut-off record at the end, or no recognition set at all.
        if (set.Below(6) == 0)
            training += std::string(static_cast<std::size_t>(set.Below(1199) + 1), '@');
        test::WriteFileBytes(trn, training);
        if (set.Below(8) != 0)
            test::WriteFileBytes(exp, test::RecordsBytes(set.Set(pool, set.Below(200), false)));
        ExpectSameReports(dsc, trn, exp);
    }
}

// Descriptions picked from many so that their keys have the same first bits, which
// choose the segment of the fast report's table and the entry a search starts at: the
// search for each passes the entries of all the others.
TEST(PlainSetReport, AgreesWithTheFastOneWhereTheKeysCrowdTogether) {
    RandomSet set(2027);
    set.slots = {};
    set.used = {0, 1, 2, 3, 17, 40};
    for (int k = 0; k < kParameterSlots; ++k)
        set.slots.push_back(FreeSlot(k));
    for (const int k : set.used)
        set.slots[static_cast<std::size_t>(k)] =
            test::StoredParameter(k, ("P" + std::to_string(k)).c_str(), UNSET, 12, 0, 12);
    ParameterTable table{};
    std::copy(set.slots.begin(), set.slots.end(), table.begin());

    // Of 200,000 descriptions, those whose keys share their first 3 + 8 bits with the
    // most others, in one segment.
    std::map<std::uint64_t, std::vector<ExperimentRecord>> byStart;
    for (int batch = 0; batch < 20; ++batch) {
        std::vector<ExperimentRecord> candidates;
        for (int n = 0; n < 10000; ++n)
            candidates.push_back(set.Description(n % 10 == 0));
        const auto keys = SetReportKeysForTesting(table, candidates);
        for (std::size_t n = 0; n < candidates.size(); ++n) {
            const std::uint64_t start = (keys[n][0] >> 61) << 8 | keys[n][1] >> 56;
            if (start >> 8 == 0) // one segment
                byStart[start].push_back(candidates[n]);
        }
    }
    std::vector<std::vector<ExperimentRecord>*> crowds;
    for (auto& [start, crowd] : byStart)
        crowds.push_back(&crowd);
    std::sort(crowds.begin(), crowds.end(),
              [](const auto* a, const auto* b) { return a->size() > b->size(); });
    std::vector<ExperimentRecord> pool;
    for (std::size_t c = 0; c < 4; ++c)
        pool.insert(pool.end(), crowds[c]->begin(), crowds[c]->end());
    ASSERT_GT(pool.size(), 200u);

    TempFolder folder;
    const std::string dsc = folder.PathOf("c.dsc");
    const std::string trn = folder.PathOf("c.trn");
    const std::string exp = folder.PathOf("c.exp");
    test::WriteFileBytes(dsc, test::DescriptionFileBytes(set.slots));
    std::vector<ExperimentRecord> training = set.Set(pool, 2000, true);
    // Every crowded description at least once, so that all of them are in the table.
    for (ExperimentRecord record : pool) {
        record.cells[0].assessment = set.Assessment();
        training.push_back(record);
    }
    test::WriteFileBytes(trn, test::RecordsBytes(training));
    test::WriteFileBytes(exp, test::RecordsBytes(set.Set(pool, 1000, false)));
    ExpectSameReports(dsc, trn, exp);
}

} // namespace
} // namespace quillet
