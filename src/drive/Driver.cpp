/*
 * Plays a script of user actions against the application on a headless platform and writes a
 * transcript of what happens. RunScript queues the lines as actions first and only then starts the
 * application, because InitInstance returns only when the main form has ended. When an action
 * runs, ScriptRunner splits its line into words and turns them into one platform call or one dump.
 * The platform, the application and the output stream are shared by the whole run, so a line acts
 * on whatever window and state the earlier lines left. A failure travels as a ScriptError out of
 * InitInstance and ends the run with status 1.
 */
#include "drive/Driver.h"

#include "app/Vormex.h"
#include "drive/Dump.h"
#include "drive/ScriptWords.h"
#include "drive/Transcript.h"
#include "platform/headless/HeadlessPlatform.h"
#include "resources/ScriptNames.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>

namespace quillet {

namespace {

// Carries out script lines on the one platform and application of a run.
class ScriptRunner {
public:
    ScriptRunner(HeadlessPlatform& platform, Vormex& app, std::ostream& out)
        : m_platform(platform), m_app(app), m_out(out) {}

    void Execute(const std::string& line) {
        try {
            Carry(SplitWords(line));
        } catch (const ScriptError& error) {
            // A line number already set means the failure has been reported, perhaps by a line
            // that ran inside this one while a dialog was open. Rethrowing unchanged keeps that
            // number.
            if (error.Line() != 0)
                throw;
            m_platform.Fail(error.what()); // names this line
        } catch (const std::exception& error) {
            // RunScript catches ScriptError alone, so other exceptions are turned into a script
            // failure here. That includes the one words.at(0) throws when a line yields no words.
            m_platform.Fail(error.what());
        }
    }

private:
    void Carry(const std::vector<std::string>& words) {
        const std::string& word = words.at(0);
        if (word == "answer") {
            // Answers and file choices are only queued, so a script puts them before the action
            // that raises the question.
            Expect(words, 2, "answer ok|cancel|enter");
            if (words[1] == "ok")
                m_platform.QueueAnswer(Answer::Ok);
            else if (words[1] == "cancel")
                m_platform.QueueAnswer(Answer::Cancel);
            else if (words[1] == "enter")
                m_platform.QueueDefaultAnswer();
            else
                m_platform.Fail("answer: '" + words[1] + "' is neither ok, cancel nor enter");
        } else if (word == "choose") {
            Expect(words, 2, "choose PATH|cancel");
            // The bare word cancel is taken as the button; a file of that name needs a path such
            // as ./cancel.
            if (words[1] == "cancel")
                m_platform.QueueFileCancel();
            else
                m_platform.QueueFileChoice(words[1]);
        } else if (word == "command") {
            Expect(words, 2, "command ID");
            m_platform.Command(CommandId(words[1]));
        } else if (word == "syscommand") {
            // Takes a number only; unlike command, it looks up no names.
            Expect(words, 2, "syscommand ID");
            m_platform.SysCommand(static_cast<unsigned>(Number(words[1])));
        } else if (word == "click") {
            Expect(words, 2, "click ID");
            m_platform.Click(ControlId(words[1], "click"));
        } else if (word == "select") {
            Expect(words, 3, "select ID INDEX");
            m_platform.Select(ControlId(words[1], "select"), Number(words[2]));
        } else if (word == "focus") {
            Expect(words, 2, "focus ID");
            m_platform.Focus(ControlId(words[1], "focus"));
        } else if (word == "caret") {
            Expect(words, 3, "caret ID POS");
            m_platform.Caret(ControlId(words[1], "caret"), Number(words[2]));
        } else if (word == "doubleclick") {
            Expect(words, 3, "doubleclick ID POS");
            m_platform.DoubleClick(ControlId(words[1], "doubleclick"), Number(words[2]));
        } else if (word == "type") {
            Expect(words, 3, "type ID TEXT");
            m_platform.Type(ControlId(words[1], "type"), words[2]);
        } else if (word == "erase") {
            Expect(words, 3, "erase ID N");
            m_platform.Erase(ControlId(words[1], "erase"), Number(words[2]));
        } else if (word == "ok") {
            Expect(words, 1, "ok");
            m_platform.Ok();
        } else if (word == "cancel") {
            Expect(words, 1, "cancel");
            m_platform.Cancel();
        } else if (word == "profile") {
            Expect(words, 4, "profile SECTION ENTRY VALUE");
            m_platform.SetProfileString(words[1], words[2], words[3]);
        } else if (word == "cd") {
            Expect(words, 2, "cd DIR");
            // The error code overload lets the message name the folder. The working directory
            // belongs to the whole process, so it governs later relative paths and outlasts the
            // script.
            std::error_code error;
            std::filesystem::current_path(words[1], error);
            if (error)
                m_platform.Fail("cd: cannot enter " + words[1] + ": " + error.message());
        } else if (word == "dump") {
            Expect(words, 1, "dump");
            // What a window shows once the work it handed aside has come back.
            m_platform.RunAsideWork();
            DumpWindow(m_platform, m_out);
        } else if (word == "summary") {
            Expect(words, 1, "summary");
            m_platform.RunAsideWork();
            DumpSummary(m_platform, m_out);
        } else if (word == "activate") {
            Expect(words, 3, "activate LIST ITEM");
            m_platform.ActivateSummaryItem(Number(words[1]), Number(words[2]));
        } else if (word == "closesummary") {
            Expect(words, 1, "closesummary");
            m_platform.CloseSummary();
        } else if (word == "state") {
            Expect(words, 1, "state");
            // Results of work handed aside reach the state only once that work has run, so it runs
            // before the state is printed.
            m_platform.RunAsideWork();
            DumpState(m_app.State(), m_out);
        } else {
            m_platform.Fail("unknown word '" + word + "'");
        }
    }

    // The count includes the verb itself: "click ID" is 2. Callers index words straight after
    // this, so Fail has to leave by an exception.
    void Expect(const std::vector<std::string>& words, std::size_t count, const char* form) {
        if (words.size() != count)
            m_platform.Fail(std::string("expected: ") + form);
    }

    // The whole word must be consumed: "12a" is no number, nor is "+5" or a value too large for
    // int. ControlId and CommandId then try such a word as a name.
    static bool IsNumber(const std::string& word) {
        int value = 0;
        const char* end = word.data() + word.size();
        const auto [stop, error] = std::from_chars(word.data(), end, value);
        return !word.empty() && error == std::errc() && stop == end;
    }

    // A control of the topmost window: its number, or its name in the manual.
    int ControlId(const std::string& word, const char* verb) {
        if (IsNumber(word))
            return Number(word);
        // Names are resolved when the line runs, not when the script is read, so one name can mean
        // different controls as dialogs open and close.
        const int window = m_platform.TopWindow().layout->id;
        const WindowScriptNames* names = FindScriptNames(window);
        // 0 stands for "not found", so a control whose id is 0 can be reached only by its number.
        const int id = names != nullptr ? IdOfScriptName(names->controls, word) : 0;
        if (id == 0)
            m_platform.Fail(std::string(verb) + ": '" + word + "' is neither a number nor a " +
                            "control's name of dialog " + std::to_string(window));
        return id;
    }

    // A command of the topmost window: its number, or the name of one of its commands
    // or controls.
    int CommandId(const std::string& word) {
        if (IsNumber(word))
            return Number(word);
        const int window = m_platform.TopWindow().layout->id;
        const WindowScriptNames* names = FindScriptNames(window);
        int id = 0;
        if (names != nullptr) {
            // Commands are searched before controls, so a name found in both tables means the
            // command.
            id = IdOfScriptName(names->commands, word);
            if (id == 0)
                id = IdOfScriptName(names->controls, word);
        }
        if (id == 0)
            m_platform.Fail("command: '" + word + "' is neither a number nor a command's name " +
                            "of dialog " + std::to_string(window));
        return id;
    }

    // A decimal number: an optional minus sign and digits, nothing else.
    int Number(const std::string& word) {
        int value = 0;
        const char* end = word.data() + word.size();
        const auto [stop, error] = std::from_chars(word.data(), end, value);
        if (word.empty() || error != std::errc() || stop != end)
            m_platform.Fail("'" + word + "' is no number");
        return value;
    }

    // Held by reference: all three must outlive the runner and the actions queued with it.
    HeadlessPlatform& m_platform;
    Vormex& m_app;
    std::ostream& m_out;
};

} // namespace

// Blank lines are kept, so an index plus one is the line's number in the text. "a\r\n\nb\n" gives
// "a", "" and "b"; the final newline adds no further line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

int RunScript(const std::vector<std::string>& lines, std::ostream& out, std::ostream& err) {
    HeadlessPlatform platform;
    // Set before the application exists, so that events of its start-up reach the transcript too.
    platform.SetEventSink(
        [&out](const HeadlessEvent& event) { out << TranscriptLine(event) << '\n'; });
    Vormex app(platform);
    ScriptRunner runner(platform, app, out);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue; // blank lines and comments are no actions
        // The action refers to the element of lines itself, not to a copy, so lines must stay
        // unchanged until InitInstance returns. Skipped lines still count in i + 1, which keeps
        // error numbers equal to those of the script.
        platform.Queue([&runner, &line] { runner.Execute(line); }, static_cast<int>(i + 1));
    }
    try {
        app.InitInstance();
    } catch (const ScriptError& error) {
        // Flushed first so that the transcript up to the failure comes out ahead of the error
        // message. A failed run has no closing "end" line.
        out.flush();
        err << "error: line " << error.Line() << ": " << error.what() << '\n';
        return 1;
    }
    out << "end\n";
    out.flush();
    return 0;
}

} // namespace quillet
