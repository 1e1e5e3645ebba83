// Fuzz target: quillet-drive scripts, random user actions through the whole form logic
// on the headless platform, confined to a private folder: no line may choose a file or
// enter a folder outside it.

#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet::exercise;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script(PrivateFolder(), text);
    return 0;
}
