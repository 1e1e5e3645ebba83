// The headless platform meets each interface of the seam as the Qt platform does: the
// checks of support/SeamChecks.h, run here without windows and in the GUI tests on
// real widgets.

#include "support/SeamChecks.h"
#include "platform/headless/HeadlessPlatform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillet {
namespace {

std::string Faults(const std::vector<std::string>& faults) {
    std::string joined;
    for (const std::string& fault : faults)
        joined += fault + "\n";
    return joined;
}

class HeadlessSeam : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    test::SeamDialog window{platform};
    // The work handed aside comes back when the platform runs it, as before a user
    // action.
    std::function<bool(const std::function<bool()>&)> waitFor =
        [this](const std::function<bool()>& done) {
            platform.RunAsideWork();
            return done();
        };
};

TEST_F(HeadlessSeam, WindowControls) {
    platform.Open(window);
    EXPECT_EQ(Faults(test::CheckWindowControls(platform, window)), "");
}

TEST_F(HeadlessSeam, ApplicationServices) {
    test::TempFolder folder;
    const std::string path = std::filesystem::canonical(folder.Path()).string();
    platform.Open(window);
    const test::ServiceHooks hooks{
        .answerNextQuestion = [this](Answer answer) { platform.QueueAnswer(answer); },
        .chooseNextFile =
            [this](const std::string& file) {
                if (file.empty())
                    platform.QueueFileCancel();
                else
                    platform.QueueFileChoice(file);
            },
        .waitFor = waitFor};
    EXPECT_EQ(Faults(test::CheckApplicationServices(platform, window, hooks, path)), "");
}

TEST_F(HeadlessSeam, SummaryView) {
    test::SeamDialog other{platform};
    platform.Open(window);
    const test::SummaryHooks hooks{
        .caption = [this] { return platform.Summary() ? platform.Summary()->content.caption : ""; },
        .activate = [this](int list, int item) { platform.ActivateSummaryItem(list, item); },
        .close = [this] { platform.CloseSummary(); },
        .waitFor = waitFor};
    EXPECT_EQ(Faults(test::CheckSummaryView(platform, window, other, hooks)), "");
}

} // namespace
} // namespace quillet
