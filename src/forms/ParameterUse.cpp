/*
 * Finds out which stored value codes would change meaning when a parameter's record changes, and
 * how many stored descriptions carry such a code. SameValue compares one value index under both
 * records; the other two functions apply it to every value symbol, one to get a quick yes or no,
 * the other to count records in a file.
 */
#include "forms/ParameterUse.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterValues.h"
#include "records/ValueCoding.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace quillet::parameter_use {

namespace {

// Bounds compare as numbers; an undefined one (from a file this program did not
// write) equals only an undefined one.
bool SameBound(double a, double b) {
    // NaN is unequal to itself, so without the second test an unchanged undefined bound would look
    // like a change.
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

bool SameValue(const ParameterRecord& before, const ParameterRecord& after, int v) {
    const std::vector<ParameterValue> old = OfferedValues(before, ValueList::Stored);
    const std::vector<ParameterValue> now = OfferedValues(after, ValueList::Stored);
    const auto count = static_cast<std::size_t>(v);
    const bool inOld = v >= 0 && count < old.size();
    const bool inNow = v >= 0 && count < now.size();
    // With 5 values before and 2 after, index 3 exists only before and so differs, while index 7
    // exists in neither and is the same.
    if (!inOld || !inNow)
        return inOld == inNow;
    const ParameterValue& a = old[count];
    const ParameterValue& b = now[count];
    if (a.kind != b.kind)
        return false;
    if (a.kind != ParameterValue::Kind::Subrange)
        return true;
    return SameBound(SubrangeBound(before, a.subrange), SubrangeBound(after, b.subrange)) &&
           SameBound(SubrangeBound(before, a.subrange + 1), SubrangeBound(after, b.subrange + 1));
}

bool ChangesAnyValue(const ParameterRecord& before, const ParameterRecord& after) {
    for (int v = 0; v < kValueSymbolCount; ++v)
        if (!SameValue(before, after, v))
            return true;
    return false;
}

std::optional<int> CountChangedDescriptions(File& stream, const std::string& path, int k,
                                            const ParameterRecord& before,
                                            const ParameterRecord& after) {
    if (!stream.Open(path, OpenMode::Read)) {
        std::error_code error;
        // Only a named file that certainly does not exist counts as zero; an empty path or a
        // failed existence check gives nullopt.
        if (!path.empty() && !std::filesystem::exists(path, error) && !error)
            return 0;
        return std::nullopt;
    }
    // Whether the code of each value symbol changes, worked out once for the pass.
    std::array<bool, kValueSymbolCount> changes{};
    for (int v = 0; v < kValueSymbolCount; ++v)
        changes[static_cast<std::size_t>(v)] = !SameValue(before, after, v);

    const char* label = ParameterLabels[k];
    const int count = CountExperimentRecords(stream);
    int changed = 0;
    ExperimentRecord record;
    for (int i = 0; i < count; ++i) {
        // A partial count would understate the effect, so one failed read gives up the whole
        // count, after closing the stream.
        if (!ReadExperimentRecord(stream, i, record)) {
            stream.CloseAfterReading();
            return std::nullopt;
        }
        // A code of the parameter: its label, a symbol, the zero byte.
        const char* code = record.cells[static_cast<std::size_t>(k)].code;
        if (code[0] != label[0] || code[1] != label[1] || code[3] != '\0')
            continue;
        const int v = ValueOfSymbol(code[2]);
        // The sign test must come before the index into changes. Only cell k is examined, so a
        // record adds at most one.
        if (v >= 0 && changes[static_cast<std::size_t>(v)])
            ++changed;
    }
    stream.CloseAfterReading();
    return changed;
}

} // namespace quillet::parameter_use
