#pragma once

#include "Unset.h"

#include <cstdint>

namespace quillet {

// The assessment of a training description, as its record stores it in the first cell.
// Any other stored value (UNSET in a recognition set, anything in a damaged record) is
// no assessment.
inline constexpr std::int32_t kPositive = 3;
inline constexpr std::int32_t kNegative = 2;

// The class of a stored description. The values number the classes from 0, so that
// counts kept per class can be indexed by them.
enum class Assessment : std::uint32_t { Positive = 0, Negative = 1, Missing = 2 };

constexpr Assessment AssessmentOf(std::int32_t stored) {
    return stored == kPositive   ? Assessment::Positive
           : stored == kNegative ? Assessment::Negative
                                 : Assessment::Missing;
}

// kPositive or kNegative; UNSET for a missing assessment.
constexpr std::int32_t StoredAssessment(Assessment assessment) {
    return assessment == Assessment::Positive   ? kPositive
           : assessment == Assessment::Negative ? kNegative
                                                : UNSET;
}

// The word of an assessment in a table and a report: "positive" or "negative"; empty
// for a missing one.
constexpr const char* AssessmentWord(Assessment assessment) {
    return assessment == Assessment::Positive   ? "positive"
           : assessment == Assessment::Negative ? "negative"
                                                : "";
}

// The word the window shows after a description's codes, in the listing and the
// description list: "POSITIVE" or "NEGATIVE"; empty for a missing assessment.
constexpr const char* AssessmentListingWord(Assessment assessment) {
    return assessment == Assessment::Positive   ? "POSITIVE"
           : assessment == Assessment::Negative ? "NEGATIVE"
                                                : "";
}

} // namespace quillet
