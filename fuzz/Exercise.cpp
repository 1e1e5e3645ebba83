#include "Exercise.h"

#include "app/AppState.h"
#include "drive/Driver.h"
#include "drive/ScriptWords.h"
#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"
#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "resources/MainFormIds.h"
#include "resources/ParameterIds.h"
#include "resources/Resources.h"
#include "support/MainFormSteps.h"
#include "support/RecordFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace quillet::exercise {

namespace {

namespace fs = std::filesystem;

using test::BytesOf;
using test::DescriptionFileBytes;
using test::FileBytes;
using test::MakeRecord;
using test::StoredParameter;
using test::WriteFileBytes;

// Every value list of a parameter: 50 subranges at most, then YES and NO.
constexpr int kMostValueEntries = 52;
// The longest texts that the fields of a record can give, whatever their bytes: a name
// entry holds the 8-byte label, four blanks and the 256-byte name; a description entry
// is a 4-byte code or an assessment word; a listing line holds the record's number,
// ")   ", 100 codes with their commas, the assessment word and the line break.
constexpr std::size_t kLongestNameEntry = 8 + 4 + 256;
constexpr std::size_t kLongestDescriptionEntry = 8;
constexpr std::size_t kLongestListingLine = 10 + 4 + 100 * 5 + 10 + 2;
// The most boxes with OK and Cancel one action shows: a question, then the report of a
// deletion that could not finish.
constexpr int kMostBoxes = 2;

std::string GoodDescriptionFile() {
    return DescriptionFileBytes({StoredParameter(0, "Colour", 1, UNSET, UNSET, UNSET),
                                 StoredParameter(1, "Size", UNSET, 4, 0, 100),
                                 StoredParameter(2, "Temperature", UNSET, 25, -50, 50)});
}

// A code that Complete stores is "@@@@", or begins with the label of its cell and
// ends within the field.
bool WellFormedCodes(const ExperimentRecord& record) {
    for (int k = 0; k < kCells; ++k) {
        const ExperimentCell& cell = record.cells[k];
        if (IsEmptyCode(cell))
            continue;
        if (std::memcmp(cell.code, ParameterLabels[k], 2) != 0 || cell.code[3] != '\0')
            return false;
    }
    return true;
}

// Removing a code from a stored line only turns cells into "@@@@": whatever else the
// line holds, also what this program would never have written, stays.
bool OnlyCodesRemoved(const ExperimentRecord& before, const ExperimentRecord& after) {
    for (int k = 0; k < kCells; ++k) {
        const ExperimentCell& was = before.cells[k];
        const ExperimentCell& now = after.cells[k];
        if (std::memcmp(&was, &now, sizeof was) == 0)
            continue;
        if (!IsEmptyCode(now) || now.reserved != was.reserved || now.assessment != was.assessment)
            return false;
    }
    return true;
}

enum class Change { Compose, Remove };

ExperimentRecord RecordAt(const std::string& bytes, std::size_t offset) {
    ExperimentRecord record;
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return record;
}

// The main form on the headless platform over the set run1 in a folder.
class Session {
public:
    explicit Session(const fs::path& folder, Outcome& outcome) : m_dir(folder), m_outcome(outcome) {
        InitialiseAppState(m_state);
        m_platform.SetMainWindow(m_form);
        m_platform.Open(m_form);
    }
    ~Session() { m_platform.Close(m_form); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Find(const std::string& what) {
        Findings& found = m_outcome.findings;
        if (std::find(found.begin(), found.end(), what) == found.end())
            found.push_back(what);
    }
    Outcome& Tally() { return m_outcome; }
    HeadlessPlatform& Platform() { return m_platform; }
    AppState& State() { return m_state; }
    const HeadlessControl& Control(int id) const { return m_platform.Control(m_form, id); }
    int Count(int id) const { return static_cast<int>(Control(id).entries.size()); }
    fs::path Path(const char* name) const { return m_dir / name; }

    void OpenSet() {
        m_platform.QueueFileChoice((m_dir / "run1.dsc").string());
        m_platform.Command(ids::kOpenDescription);
        CheckLists("open");
    }

    // Turns a mode on (unchecking another first does not matter: a switch that runs
    // to its end leaves one mode on).
    void SwitchTo(int modeBox) {
        if (!Control(modeBox).checked)
            MayAsk([&] { m_platform.Click(modeBox); });
        CheckLists("mode switch");
    }

    // What a read past the end of a field would show: texts longer than the fields.
    void CheckLists(const char* after) {
        if (Count(ids::kNameList) > kParameterSlots)
            Find(std::string("more than 100 parameters listed after ") + after);
        if (Count(ids::kValueList) > kMostValueEntries)
            Find(std::string("more than 52 values listed after ") + after);
        for (const std::string& entry : Control(ids::kNameList).entries)
            if (entry.size() > kLongestNameEntry)
                Find(std::string("a name entry longer than its record after ") + after);
        for (const std::string& entry : Control(ids::kDescriptionList).entries)
            if (entry.size() > kLongestDescriptionEntry)
                Find(std::string("a description entry longer than a code after ") + after);
        const std::string& listing = Control(ids::kListing).text;
        for (std::size_t start = 0; start < listing.size();) {
            std::size_t end = listing.find("\r\n", start);
            if (end == std::string::npos)
                end = listing.size();
            if (end - start > kLongestListingLine)
                Find(std::string("a listing line longer than a record after ") + after);
            start = end + 2;
        }
    }

    // Picks every parameter and every value; takes the last value of each parameter
    // into the description.
    void PickEverything() {
        const int names = Count(ids::kNameList);
        for (int i = 0; i < names && i < Count(ids::kNameList); ++i) {
            m_platform.Select(ids::kNameList, i);
            ++m_outcome.parametersPicked;
            CheckLists("a parameter was picked");
            const int values = Count(ids::kValueList);
            for (int j = 0; j < values; ++j)
                m_platform.Select(ids::kValueList, j);
            m_outcome.valuesPicked += values;
            m_platform.Click(ids::kValueSelected);
        }
    }

    // Puts the caret at the start of listing line line and clicks Select Line, which
    // may first ask about a description left from a step that did not store it.
    void SelectLine(int line) {
        MayAsk([&] { test::SelectListingLine(m_platform, m_form, line); });
        if (Count(ids::kDescriptionList) > 0)
            ++m_outcome.linesOpened;
        if (Count(ids::kDescriptionList) > kCells + 1)
            Find("a reopened line shows more than 100 codes and a word");
        CheckLists("Select Line");
    }

    // Clicks a composition button and checks what it did to the current set: at most
    // one record is added, rewritten (the opened one) or removed, and every record
    // the program writes holds well-formed codes.
    void StoreAndCheck(int button, const char* what, Change change = Change::Compose) {
        const fs::path path = m_state.currentPath;
        const std::string before = FileBytes(path);
        const int opened = m_state.selectedLine;
        MayAsk([&] { m_platform.Click(button); });
        CheckLists(what);
        const std::string after = FileBytes(path);
        const std::size_t size = sizeof(ExperimentRecord);
        const std::size_t whole = before.size() / size * size;

        if (after == before)
            return;
        // A record is appended after the last whole one: a cut-off record at the end goes.
        if (after.size() == whole + size && after.compare(0, whole, before, 0, whole) == 0) {
            if (!WellFormedCodes(RecordAt(after, whole)))
                Find(std::string(what) + " appended a record with a code that is not its cell's");
            return;
        }
        if (after.size() == before.size() && opened >= 0 &&
            static_cast<std::size_t>(opened) * size + size <= before.size()) {
            const std::size_t at = static_cast<std::size_t>(opened) * size;
            if (after.compare(0, at, before, 0, at) == 0 &&
                after.compare(at + size, std::string::npos, before, at + size) == 0) {
                const bool sound =
                    change == Change::Compose
                        ? WellFormedCodes(RecordAt(after, at))
                        : OnlyCodesRemoved(RecordAt(before, at), RecordAt(after, at));
                if (!sound)
                    Find(std::string(what) + " rewrote the line it works on wrongly");
                return;
            }
        }
        if (opened >= 0 && after.size() + size == whole) {
            // Only whole records are copied through the scratch file.
            const std::size_t at = static_cast<std::size_t>(opened) * size;
            std::string expected = before.substr(0, whole);
            if (at < whole)
                expected.erase(at, size);
            if (after == expected)
                return;
        }
        Find(std::string(what) + " changed the current set beyond the one line it works on (" +
             std::to_string(before.size()) + " bytes before, " + std::to_string(after.size()) +
             " after)");
    }

    // Carries out a user action whose boxes with OK and Cancel depend on the file's
    // bytes: a question that may come or not, and the reports of a deletion. Each box is
    // answered OK, and what the action did not use is not left for the next one. Any
    // other action shows no such box: one that does stops the exercise.
    void MayAsk(const std::function<void()>& act) {
        for (int i = 0; i < kMostBoxes; ++i)
            m_platform.QueueAnswer(Answer::Ok, Need::Optional);
        act();
        m_platform.DiscardOptionalAnswers();
    }

    // Queues a step that acts only while the dialog of the template is on top: a
    // dialog that did not open leaves steps that do nothing anywhere else.
    void QueueIn(int templateId, std::function<void(HeadlessPlatform&)> step) {
        m_platform.Queue([this, templateId, step] {
            Dialog* top = m_platform.Top();
            if (top != nullptr && top->TemplateId() == templateId && !m_platform.TopWindow().ended)
                step(m_platform);
        });
    }

private:
    fs::path m_dir;
    Outcome& m_outcome;
    HeadlessPlatform m_platform;
    AppState m_state;
    VormexDlg m_form{m_platform, m_state};
};

void CheckUnchanged(Session& session, const char* name, const std::string& bytes,
                    const char* during) {
    if (FileBytes(session.Path(name)) != bytes)
        session.Find(std::string(name) + " changed while " + during);
}

template <class Body> Outcome Guarded(Body body) {
    Outcome outcome;
    try {
        body(outcome);
    } catch (const ScriptError& error) {
        outcome.findings.push_back(std::string("the exercise could not act: ") + error.what());
    }
    return outcome;
}

} // namespace

void ClearFolder(const std::string& folder) {
    std::error_code error;
    fs::current_path(folder, error);
    for (const auto& item : fs::directory_iterator(folder, error))
        fs::remove_all(item.path(), error);
}

Outcome DescriptionFile(const std::string& folder, const std::string& bytes) {
    ClearFolder(folder);
    const fs::path dir = folder;
    WriteFileBytes(dir / "run1.dsc", bytes);
    WriteFileBytes(dir / "run1.exp",
                   BytesOf(MakeRecord({"000"}, UNSET)) + BytesOf(MakeRecord({"011"}, UNSET)));
    WriteFileBytes(dir / "run1.trn", BytesOf(MakeRecord({"001"}, kPositive)) +
                                         BytesOf(MakeRecord({"010", "02j"}, kNegative)));

    return Guarded([&](Outcome& outcome) {
        Session s(dir, outcome);
        // Open takes the bytes only as a description file; it refuses anything else and
        // writes no file of the set. Another program may still put them in place of a
        // description file that is open: the form then reads them at every refresh.
        s.OpenSet();
        std::string held = FileBytes(dir / "run1.dsc");
        if (s.State().dscPath.empty()) {
            CheckUnchanged(s, "run1.dsc", bytes, "it was refused by Open");
            if (fs::exists(dir / kScratchFileName))
                s.Find("a refused description file left a scratch file");
            WriteFileBytes(dir / "run1.dsc", GoodDescriptionFile());
            s.OpenSet();
            WriteFileBytes(dir / "run1.dsc", bytes);
            held = bytes;
        } else if (held != bytes && !bytes.empty()) {
            s.Find("Open rewrote the description file");
        }
        for (int mode : {ids::kRecognition, ids::kTraining}) {
            s.SwitchTo(mode);
            s.PickEverything();
            if (mode == ids::kTraining)
                s.Platform().Click(ids::kPositive);
            s.StoreAndCheck(ids::kComplete, "Complete");
            s.SelectLine(0);
            s.PickEverything();
            s.StoreAndCheck(ids::kComplete, "Complete of a reopened line");
            CheckUnchanged(s, "run1.dsc", held, "descriptions were composed");
        }

        s.SwitchTo(ids::kParameterization);
        const int names = s.Count(ids::kNameList);
        for (int i = 0; i < names && i < s.Count(ids::kNameList); ++i) {
            s.Platform().Select(ids::kNameList, i);
            if (i == 0) {
                s.QueueIn(kParameterEditTemplate, [](HeadlessPlatform& p) {
                    p.Type(parameter_ids::kName, "x");
                    p.Click(parameter_ids::kRange);
                    p.Type(parameter_ids::kSubranges, "7");
                    p.Ok();
                });
            } else {
                s.QueueIn(kParameterEditTemplate, [](HeadlessPlatform& p) { p.Cancel(); });
            }
            const std::vector<HeadlessEvent>& events = s.Platform().Events();
            const std::size_t opened = events.size();
            s.MayAsk([&] { s.Platform().Command(ids::kEditCommand); });
            for (std::size_t t = opened; t < events.size(); ++t)
                if (events[t].kind == HeadlessEvent::Kind::DialogOpened &&
                    events[t].id == kParameterEditTemplate)
                    ++outcome.editsOpened;
            s.CheckLists("a parameter was edited");
        }
        s.QueueIn(kNewParameterTemplate, [](HeadlessPlatform& p) {
            p.Type(parameter_ids::kName, "Added");
            p.Click(parameter_ids::kYesNo);
            p.Click(parameter_ids::kRange);
            p.Type(parameter_ids::kSubranges, "3");
            p.Type(parameter_ids::kLow, "-9");
            p.Type(parameter_ids::kUpper, "9");
            p.Ok();
        });
        s.MayAsk([&] { s.Platform().Click(ids::kAdd); });
        if (s.Count(ids::kNameList) > 0) {
            s.Platform().Select(ids::kNameList, 0);
            s.MayAsk([&] { s.Platform().Click(ids::kDelete); });
        }
        s.CheckLists("a parameter was deleted");
        if (const auto size = fs::file_size(dir / "run1.dsc"); size < bytes.size())
            outcome.findings.push_back("the description file lost bytes: " + std::to_string(size));
    });
}

Outcome ExperimentFile(const std::string& folder, const std::string& bytes) {
    ClearFolder(folder);
    const fs::path dir = folder;
    WriteFileBytes(dir / "run1.dsc", GoodDescriptionFile());
    WriteFileBytes(dir / "run1.exp", bytes);
    WriteFileBytes(dir / "run1.trn", bytes);

    return Guarded([&](Outcome& outcome) {
        Session s(dir, outcome);
        s.OpenSet();
        for (int mode : {ids::kRecognition, ids::kTraining}) {
            const char* name = mode == ids::kRecognition ? "run1.exp" : "run1.trn";
            const std::string stored = FileBytes(dir / name);
            s.SwitchTo(mode);
            CheckUnchanged(s, name, stored, "it was listed");
            const int records = static_cast<int>(stored.size() / sizeof(ExperimentRecord));
            for (int line : {0, 1, records / 2, records - 1, records, records + 1}) {
                if (line < 0)
                    continue;
                s.SelectLine(line);
                s.Platform().Select(ids::kNameList, 2);
                s.Platform().Select(ids::kValueList, 7);
                s.Platform().Click(ids::kValueSelected);
                if (mode == ids::kTraining)
                    s.Platform().Click(ids::kNegative);
                s.StoreAndCheck(ids::kComplete, "Complete of a reopened line");
            }
            // Remove an entry past the first from a reopened line: the line is
            // rewritten, or deleted when no code is left.
            s.SelectLine(0);
            s.Platform().Select(ids::kNameList, 0);
            s.Platform().Select(ids::kValueList, 1);
            s.Platform().Click(ids::kValueSelected);
            if (s.Count(ids::kDescriptionList) > 1) {
                s.Platform().Select(ids::kDescriptionList, 1);
                s.StoreAndCheck(ids::kDeleteDescriptionParameter, "Delete Parameter",
                                Change::Remove);
            }
            s.SelectLine(records / 2);
            s.StoreAndCheck(ids::kDeleteLine, "Delete Line", Change::Remove);
        }
        s.MayAsk([&] { s.Platform().Click(ids::kDeleteAllLines); });
        if (!fs::is_regular_file(dir / "run1.trn") || fs::file_size(dir / "run1.trn") != 0)
            outcome.findings.push_back("Delete All left lines in the training set");
        CheckUnchanged(s, "run1.dsc", GoodDescriptionFile(), "descriptions were edited");
    });
}

std::vector<std::string> ConfinedScript(const std::string& text) {
    std::vector<std::string> kept;
    for (std::string& line : SplitLines(text)) {
        std::vector<std::string> words;
        try {
            words = SplitWords(line);
        } catch (const ScriptError&) {
            // The driver stops at this line without carrying it out.
        }
        if (!words.empty() && (words[0] == "choose" || words[0] == "cd")) {
            const bool climbs = std::any_of(words.begin() + 1, words.end(), [](const auto& w) {
                return w.find('/') != std::string::npos || w.find("..") != std::string::npos;
            });
            if (climbs)
                continue;
        }
        kept.push_back(std::move(line));
    }
    return kept;
}

int Script(const std::string& folder, const std::string& text) {
    ClearFolder(folder);
    std::ostringstream sink;
    return RunScript(ConfinedScript(text), sink, sink);
}

} // namespace quillet::exercise
