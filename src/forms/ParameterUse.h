#pragma once

#include "records/File.h"
#include "records/ParameterRecord.h"

#include <optional>
#include <string>

// What a change of a parameter does to the descriptions stored with its values.
namespace quillet::parameter_use {

// Whether a stored code of value index v stands for the same value under both records:
// the same YES or NO, or a subrange with the same two boundaries. A value that neither
// record offers is the same (nothing) under both.
bool SameValue(const ParameterRecord& before, const ParameterRecord& after, int v);

// Whether any code of the parameter would stand for another value after the change.
bool ChangesAnyValue(const ParameterRecord& before, const ParameterRecord& after);

// The number of records of the experiment file at path whose code for slot k stands
// for another value under after than under before, in one pass over the file through
// stream (closed again). A missing file has none; nullopt when it cannot be read.
std::optional<int> CountChangedDescriptions(File& stream, const std::string& path, int k,
                                            const ParameterRecord& before,
                                            const ParameterRecord& after);

} // namespace quillet::parameter_use
