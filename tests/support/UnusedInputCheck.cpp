// Linked into every test executable that runs the program on the headless platform: a
// test fails when its platform ends with a required answer or file choice still queued,
// for then a question the test prepared for was never asked.
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace {

const bool installed = [] {
    quillet::HeadlessPlatform::SetUnusedInputReport(
        [](const std::string& unused) { ADD_FAILURE() << unused; });
    return true;
}();

} // namespace
