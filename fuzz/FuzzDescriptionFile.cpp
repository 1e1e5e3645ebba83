// Fuzz target: the bytes of a description file, opened, listed, picked parameter by
// parameter and value by value, composed into descriptions, and edited.

#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet::exercise;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Report(DescriptionFile(PrivateFolder(), bytes).findings);
    return 0;
}
