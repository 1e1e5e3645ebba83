// Fuzz target: the bytes of an experiment file, listed in both modes, its lines
// reopened, changed, completed and deleted.

#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet::exercise;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Report(ExperimentFile(PrivateFolder(), bytes).findings);
    return 0;
}
