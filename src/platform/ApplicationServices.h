#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet {

class Dialog;

enum class Buttons { Ok, OkCancel };
enum class Answer { Ok, Cancel };

// --- The default button of a message box (both platforms) ---
// The answer that the Enter key gives: OK where it is the only button, Cancel where
// OK would go ahead with what the question asks about, so that Enter pressed without
// reading never deletes, empties or overwrites anything.
constexpr Answer DefaultAnswer(Buttons buttons) {
    return buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
}

struct FileFilter {
    std::string label;
    std::string pattern;
};

struct FileDialogOptions {
    bool save = false;
    std::string title;
    std::vector<FileFilter> filters; // the first is active
    bool confirmReplace = true;      // ask before an existing file is replaced (save)
    bool hideReadOnly = true;
};

struct FileChoice {
    bool confirmed = false;
    std::string path;     // full path
    std::string fileName; // its last component
};

// What the application needs of its desktop beyond its windows' controls: questions
// and file dialogs, the profile and help, the sets opened last, and work that takes
// long or runs away from the user interface thread.
class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;

    // A modal message box with the program's caption and the warning icon.
    virtual Answer MessageBox(const std::string& text, Buttons buttons) = 0;
    // A modal file dialog. On confirmation the chosen folder becomes the working
    // directory, as with the toolkit's own file dialog.
    virtual FileChoice ChooseFile(Dialog& owner, const FileDialogOptions& options) = 0;
    // A string of the application profile, or fallback when it has none.
    virtual std::string ProfileString(const std::string& section, const std::string& entry,
                                      const std::string& fallback) = 0;
    // Shows the contents of a help file in the help viewer.
    virtual void ShowHelpContents(Dialog& owner, const std::string& helpFile) = 0;
    // The toolkit's own handling of the standard help command.
    virtual void ApplicationHelp(Dialog& owner) = 0;

    // Long work. A command brackets file work that may take long with BeginWork and
    // EndWork and reports how far it got. The platform shows the user that the program
    // is busy once the work has run for about half a second, and how much of it is done
    // once it has run for about a second. Work begun inside other work continues it.
    // canStop offers the user to stop the work; only work that loses nothing when it
    // stops halfway offers it.
    virtual void BeginWork(Dialog& owner, const std::string& text, bool canStop) = 0;
    // done of total parts are done (total 0: unknown). False once the user asked to stop.
    virtual bool WorkProgress(std::int64_t done, std::int64_t total) = 0;
    virtual void EndWork() = 0;

    // Work away from the user interface thread. work runs on a thread of its own, so
    // that the windows answer the user while it runs; the function it returns then runs
    // on the user interface thread as a handler of owner runs: between user events,
    // never inside a handler, nor while a question or long work stands over owner. work
    // touches no control, dialog or state of the program: it holds what it needs by
    // value. When owner has ended first, the function it returned is dropped. The
    // headless platform runs the work before the next user action (or when a test asks).
    using AsideResult = std::function<void()>;
    virtual void RunAside(Dialog& owner, std::function<AsideResult()> work) = 0;

    // The description sets opened last, for the File menu to offer again. The platform
    // keeps the list between runs of the program (the headless platform for its own
    // lifetime); the forms decide what goes into it.
    // The paths as last stored, newest first; empty when none were stored.
    virtual std::vector<std::string> RecentSets() = 0;
    virtual void StoreRecentSets(const std::vector<std::string>& paths) = 0;
};

} // namespace quillet
