#pragma once

#include "records/ParameterRecord.h"

#include <string>
#include <vector>

namespace quillet {

// One value a parameter offers: its symbol in the value code and the text a person
// reads for it.
struct ParameterValue {
    char symbol;
    std::string text;
};

// The values of a parameter in value order, as the main form lists them: the
// subranges of its range (at most one per value symbol), then YES and NO when it is
// a Yes/No parameter. A subrange reads "[low, high)", high being the lower bound of
// the next subrange. Texts that would repeat within one parameter (equal or
// undefined boundaries) get the value's symbol appended, so that each names one value.
std::vector<ParameterValue> ParameterValues(const ParameterRecord& record);

// The number text of a bound without the blank that stands for a plus sign.
std::string BoundText(double bound);

} // namespace quillet
