#pragma once

// What every platform does the same way, checked through one interface of the seam at
// a time: the headless platform's tests and the Qt platform's run the same checks, so a
// platform that goes its own way fails in its own suite. Each check returns what went
// wrong, one text a fault; a platform meets the interface when none comes back. What
// only the platform's own side can do (answer a question, click an item, wait for the
// event loop) comes in as hooks.

#include "platform/Platform.h"
#include "resources/MainFormIds.h"
#include "resources/Resources.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test {

class SeamFaults {
public:
    void Expect(bool holds, const std::string& what) {
        if (!holds)
            m_faults.push_back(what);
    }
    void Equal(const std::string& got, const std::string& want, const std::string& what) {
        Expect(got == want, what + ": \"" + got + "\", not \"" + want + "\"");
    }
    void Equal(long long got, long long want, const std::string& what) {
        Expect(got == want, what + ": " + std::to_string(got) + ", not " + std::to_string(want));
    }
    std::vector<std::string> Take() { return std::move(m_faults); }

private:
    std::vector<std::string> m_faults;
};

// A window of the main form's template whose every control reports every notification
// to a count: a change made by the program must leave it at 0.
class SeamDialog : public Dialog {
public:
    explicit SeamDialog(Platform& platform) : Dialog(platform, kMainFormTemplate) {
        for (const ControlTemplate& control : FindDialogTemplate(kMainFormTemplate)->controls)
            for (Notification what :
                 {Notification::Command, Notification::SelectionChanged, Notification::EditChanged,
                  Notification::FocusReceived, Notification::DoubleClicked})
                Route(control.id, what, [this] { ++userEvents; });
    }
    void OnInitDialog() override {
        if (onInit)
            onInit();
    }

    int userEvents = 0;
    std::function<void()> onInit;
};

// The controls of an open window, through WindowControls alone.
inline std::vector<std::string> CheckWindowControls(WindowControls& controls, SeamDialog& window) {
    SeamFaults faults;
    auto entries = [&](int id) {
        std::string joined;
        for (int i = 0; i < controls.ListCount(window, id); ++i)
            joined += (i ? "," : "") + controls.ListText(window, id, i);
        return joined;
    };

    // A sorted list sorts without regard to case; a plain one keeps the order given.
    controls.ListReset(window, ids::kDescriptionList);
    for (const char* text : {"beta", "Alpha", "gamma"})
        controls.ListAdd(window, ids::kDescriptionList, text);
    faults.Equal(entries(ids::kDescriptionList), "Alpha,beta,gamma", "sorted list");
    controls.ListReset(window, ids::kNameList);
    controls.ListAdd(window, ids::kNameList, "b");
    controls.ListAdd(window, ids::kNameList, "a");
    faults.Equal(controls.ListInsert(window, ids::kNameList, 0, "c"), 0, "inserted at");
    faults.Equal(controls.ListInsert(window, ids::kNameList, -1, "d"), 3, "inserted at the end");
    faults.Equal(entries(ids::kNameList), "c,b,a,d", "plain list");
    faults.Equal(controls.ListFindPrefix(window, ids::kNameList, 1, "C"), 0,
                 "prefix found going round");
    faults.Equal(controls.ListFindPrefix(window, ids::kNameList, -1, "x"), -1, "prefix not found");
    controls.ListDelete(window, ids::kNameList, 0);
    faults.Equal(entries(ids::kNameList), "b,a,d", "list after a deletion");
    controls.ListSelect(window, ids::kNameList, 1);
    faults.Equal(controls.ListSelection(window, ids::kNameList), 1, "selection");
    controls.ListSelect(window, ids::kNameList, 3);
    faults.Equal(controls.ListSelection(window, ids::kNameList), -1, "selection past the end");
    controls.ListReset(window, ids::kNameList);
    faults.Equal(controls.ListCount(window, ids::kNameList), 0, "entries after a reset");

    controls.SetText(window, ids::kDescriptionNumber, "42");
    faults.Equal(controls.Text(window, ids::kDescriptionNumber), "42", "text");
    for (bool checked : {true, false}) {
        controls.SetChecked(window, ids::kTraining, checked);
        faults.Expect(controls.IsChecked(window, ids::kTraining) == checked, "check box");
    }
    for (bool shown : {false, true}) {
        controls.Show(window, ids::kAdd, shown);
        faults.Expect(controls.IsShown(window, ids::kAdd) == shown, "shown");
    }

    controls.SetListingLines(window, ids::kListing,
                             std::make_shared<TextLines>("one\r\ntwo\r\nthree"));
    faults.Equal(controls.ListingCaretLine(window, ids::kListing), 0, "caret of new lines");
    controls.ListingSetCaretLine(window, ids::kListing, 1);
    faults.Equal(controls.ListingCaretLine(window, ids::kListing), 1, "caret line");
    controls.ListingSetCaretLine(window, ids::kListing, 3);
    faults.Equal(controls.ListingCaretLine(window, ids::kListing), 2,
                 "caret one past the last line");

    faults.Equal(window.userEvents, 0, "user events from changes by the program");
    return faults.Take();
}

// What the platform's own side does for CheckApplicationServices.
struct ServiceHooks {
    std::function<void(Answer)> answerNextQuestion;
    // Confirms the next file dialog with path; an empty path cancels it.
    std::function<void(const std::string&)> chooseNextFile;
    // Runs the user interface's events until done holds or a while has passed; false
    // when it never held.
    std::function<bool(const std::function<bool()>&)> waitFor;
};

// Questions, file dialogs, the profile, the sets opened last, long work and work aside,
// through ApplicationServices alone. folder is an existing folder, named without links.
inline std::vector<std::string> CheckApplicationServices(ApplicationServices& services,
                                                         Dialog& owner, const ServiceHooks& hooks,
                                                         const std::string& folder) {
    SeamFaults faults;
    for (Answer answer : {Answer::Cancel, Answer::Ok}) {
        hooks.answerNextQuestion(answer);
        faults.Expect(services.MessageBox("Go ahead?", Buttons::OkCancel) == answer,
                      "the answer to a question");
    }

    const std::filesystem::path start = std::filesystem::current_path();
    const std::string chosen = folder + "/chosen.dsc";
    FileDialogOptions open;
    open.title = "Open";
    hooks.chooseNextFile(chosen);
    const FileChoice choice = services.ChooseFile(owner, open);
    faults.Expect(choice.confirmed, "a chosen file confirms the dialog");
    faults.Equal(choice.path, chosen, "the chosen path");
    faults.Equal(choice.fileName, "chosen.dsc", "the chosen file's name");
    faults.Equal(std::filesystem::current_path().string(), folder,
                 "the working directory after a choice");
    std::filesystem::current_path(start);
    hooks.chooseNextFile("");
    faults.Expect(!services.ChooseFile(owner, open).confirmed, "a cancelled file dialog");
    faults.Equal(std::filesystem::current_path().string(), start.string(),
                 "the working directory after a cancelled dialog");

    faults.Equal(services.ProfileString("No Such Section", "NoSuchEntry", "fallback"), "fallback",
                 "a profile string that is not there");

    const std::vector<std::string> sets{folder + "/b.dsc", folder + "/a.dsc"};
    services.StoreRecentSets(sets);
    faults.Expect(services.RecentSets() == sets, "the sets stored");
    services.StoreRecentSets({});
    faults.Expect(services.RecentSets().empty(), "no sets stored");

    {
        LongWork outer(services, owner, "Counting...", true);
        faults.Expect(outer.Progress(1, 2), "work that nobody stopped goes on");
        {
            LongWork inner(services, owner, "Reading...", false);
            faults.Expect(inner.Progress(0, 0), "work inside work goes on");
        }
        faults.Expect(outer.Progress(2, 2), "work after the work inside it");
    }

    auto worked = std::make_shared<std::atomic<bool>>(false);
    // Held by the work too: a result that comes back late finds them still there.
    auto delivered = std::make_shared<bool>(false);
    services.RunAside(owner, [worked, delivered]() -> ApplicationServices::AsideResult {
        worked->store(true);
        return [worked, delivered] { *delivered = worked->load(); };
    });
    faults.Expect(!*delivered, "work aside comes back after the call that hands it over");
    faults.Expect(hooks.waitFor([&] { return *delivered; }), "work aside comes back");
    return faults.Take();
}

// What the platform's own side does for CheckSummaryView.
struct SummaryHooks {
    // The caption of the open summary window.
    std::function<std::string()> caption;
    // The user activates an item of a list, or closes the window.
    std::function<void(int list, int item)> activate;
    std::function<void()> close;
    std::function<bool(const std::function<bool()>&)> waitFor;
};

// The set summary window, through SummaryView alone. owner is open; other is a dialog
// that owns no summary.
inline std::vector<std::string> CheckSummaryView(SummaryView& view, Dialog& owner, Dialog& other,
                                                 const SummaryHooks& hooks) {
    SeamFaults faults;
    auto content = [](const std::string& caption) {
        SummaryContent made;
        made.caption = caption;
        made.counts = {"2 descriptions"};
        SummaryItem heading, line;
        heading.text = "Heading";
        heading.heading = true;
        line.text = "line 2";
        line.training = true;
        line.line = 2;
        made.lists = {{"Conflicts", {heading, line}}};
        return made;
    };
    // Held by the window too: an activation that comes late finds them still there.
    using Activations = std::shared_ptr<std::vector<std::string>>;
    const Activations first = std::make_shared<std::vector<std::string>>();
    const Activations second = std::make_shared<std::vector<std::string>>();
    auto recorder = [](const Activations& into) {
        return [into](int list, int item) {
            into->push_back(std::to_string(list) + ":" + std::to_string(item));
        };
    };

    faults.Expect(!view.IsSummaryOpen(owner), "no summary before it is shown");
    view.UpdateSummary(owner, content("Updated while closed"));
    faults.Expect(!view.IsSummaryOpen(owner), "an update opens no summary");

    view.ShowSummary(owner, content("First"), recorder(first));
    faults.Expect(view.IsSummaryOpen(owner), "the summary opens");
    faults.Expect(!view.IsSummaryOpen(other), "the summary is its owner's");
    faults.Equal(hooks.caption(), "First", "the caption shown");
    view.UpdateSummary(owner, content("Second"));
    faults.Equal(hooks.caption(), "Second", "the caption after an update");

    hooks.activate(0, 1);
    faults.Expect(hooks.waitFor([&] { return !first->empty(); }), "an item that names a line");
    faults.Expect(*first == std::vector<std::string>{"0:1"}, "the item activated");

    view.ShowSummary(owner, content("Third"), recorder(second));
    faults.Equal(hooks.caption(), "Third", "the caption shown again");
    hooks.activate(0, 1);
    faults.Expect(hooks.waitFor([&] { return !second->empty(); }),
                  "an item after the summary was shown again");
    faults.Expect(first->size() == 1, "the activation given before is no longer asked");

    hooks.close();
    faults.Expect(!view.IsSummaryOpen(owner), "the summary closes");
    view.UpdateSummary(owner, content("Updated after closing"));
    faults.Expect(!view.IsSummaryOpen(owner), "an update after closing opens nothing");
    return faults.Take();
}

} // namespace quillet::test
