// The script fuzz target runs as root in CI: every line that could choose a file or
// enter a folder outside its private folder must be dropped before the driver sees it.

#include "Exercise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::faults {
namespace {

TEST(ScriptConfinement, DropsEveryLineThatLeavesTheFolder) {
    const std::string script = "choose run1.dsc\n"
                               "choose /etc/passwd\n"
                               "choose \"/root/x.dsc\"\n"
                               "choose ../x.dsc\n"
                               "choose \"a b/../../x\"\n"
                               "choose sub/x.dsc\n"
                               "choose \"..\"\n"
                               "cd ..\n"
                               "cd /\n"
                               "cd\t\"/tmp\"\n"
                               "cd sub\n"
                               "  choose   /x\n"
                               "choose \"unclosed /x\n"
                               "command 57601\r\n"
                               "type 1006 ../../not-a-path\n"
                               "# choose /etc/passwd\n";
    const std::vector<std::string> kept = {"choose run1.dsc", "cd sub",
                                           // the driver stops here without carrying it out
                                           "choose \"unclosed /x", "command 57601",
                                           "type 1006 ../../not-a-path", "# choose /etc/passwd"};
    EXPECT_EQ(exercise::ConfinedScript(script), kept);
}

} // namespace
} // namespace quillet::faults
