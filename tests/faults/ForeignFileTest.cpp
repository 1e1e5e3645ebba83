// Files of other programs chosen as a description file, and folders where no set can
// be made: refused before any file is made or written.

#include "FaultSupport.h"

#include "app/AppState.h"
#include "forms/Messages.h"
#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace quillet::faults {
namespace {

// The main form on the headless platform, started with a file named on the command
// line when one is given.
struct Started {
    explicit Started(const std::string& startSet = {}) {
        InitialiseAppState(state);
        if (!startSet.empty())
            form.SetStartSet(startSet);
        platform.SetMainWindow(form);
    }
    ~Started() { platform.Close(form); }
    void Open() { platform.Open(form); }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const MessageRecord& message : platform.Messages())
            texts.push_back(message.text);
        return texts;
    }

    HeadlessPlatform platform;
    AppState state;
    VormexDlg form{platform, state};
};

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A source package's control file: a text file whose name ends in .dsc as ours do.
const char* const kSourceControl =
    "Format: 3.0 (quilt)\n"
    "Source: batch\n"
    "Binary: batch\n"
    "Architecture: any\n"
    "Version: 1.0-1\n"
    "Checksums-Sha256:\n"
    " 0000000000000000000000000000000000000000000000000000000000000000 "
    "1024 batch_1.0.orig.tar.gz\n";

TEST(ForeignDescriptionFile, ASourceControlFileIsNeitherOpenedNorWritten) {
    TempFolder folder;
    const fs::path path = folder.Path() / "batch_1.0-1.dsc";
    WriteFileBytes(path, kSourceControl);
    const std::string refusal = "The file " + path.string() + " is not a description file.";

    // Named on the command line, and chosen with Open and with New.
    Started started(path.string());
    started.Open();
    for (int command : {ids::kOpenDescription, ids::kNewDescription}) {
        started.platform.QueueFileChoice(path.string());
        started.platform.Command(command);
    }
    EXPECT_EQ(started.Messages(), (std::vector<std::string>{refusal, refusal, refusal}));
    EXPECT_EQ(started.state.dscPath, "");
    // Nothing to add a parameter to: the parameter buttons stay hidden.
    EXPECT_FALSE(started.platform.Control(started.form, ids::kAdd).visible);

    EXPECT_EQ(FileBytes(path), kSourceControl);
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"batch_1.0-1.dsc"});
}

TEST(ForeignDescriptionFile, NoSetIsMadeInAFolderThatCannotBeWritten) {
    const ChildOutcome outcome = RunApart([](const fs::path& dir) {
        std::ostringstream report;
        const fs::path locked = dir / "locked";
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        {
            Started started;
            started.Open();
            started.platform.QueueFileChoice((locked / "run2").string());
            started.platform.Command(ids::kNewDescription);
            const std::vector<std::string> expected{
                "The folder " + locked.string() +
                "/ cannot be written, so no description set can be made in it."};
            if (started.Messages() != expected)
                report << "New in a read-only folder said "
                       << (started.Messages().empty() ? "nothing" : started.Messages().front())
                       << '\n';
            if (!started.state.dscPath.empty())
                report << "the set was opened all the same\n";
        }
        if (!fs::is_empty(locked))
            report << "files were made in the read-only folder\n";
        return report.str();
    });
    EXPECT_TRUE(outcome.passed) << outcome.report;
}

} // namespace
} // namespace quillet::faults
