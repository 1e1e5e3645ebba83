/*
 * Assembles the driver's Markdown manual from three fixed texts and generated tables. DriveManual
 * joins the pieces in order: the introduction, one row per entry of kWords, the transcript
 * section, two tables per window from AllScriptNames, and the example. The fixed texts begin and
 * end where a table or heading joins them, so their first and last line breaks are part of the
 * layout.
 */
#include "drive/Manual.h"

#include "resources/ScriptNames.h"

#include <algorithm>

namespace quillet {

namespace {

// The last two lines are the head of the word table, and DriveManual appends the rows straight
// after them; a blank line at the end would cut the rows off from their head. In a raw string a
// backslash stands for itself, so the escapes are written here just as the reader sees them.
const char* const kIntroduction = R"(# quillet-drive: scripted runs of the program logic

`quillet-drive SCRIPT` runs the program's own start-up, main form and dialogs without a
display and carries out the user actions written in SCRIPT (a path, or `-` for the
standard input). It prints a transcript of what the user would have seen on the
standard output. The scenarios under `tests/scenarios/` run this way, and a user can
replay a batch of entries with it. It adds no behaviour of its own: every effect comes
from the same form code that the desktop program runs. `quillet-drive --help` prints
this manual.

## Running

- Start-up runs as in the desktop program: the main form opens and waits. Each script
  line is one user action on the topmost open window (the main form, or a dialog that
  an action opened).
- The run ends when the main form closes (commands 1 and 2) or the script ends; then
  the driver prints `end` and exits 0. A dialog still open at the end is cancelled.
- A line that cannot be carried out stops the run: the driver prints
  `error: line N: WHAT` on the standard error and exits 1. For example an unknown word,
  a control that the topmost window does not have, a click on a hidden control, a list
  index past the end, a message box with OK and Cancel and no queued answer, a file
  dialog with no queued choice, `ok` while no dialog is open.

## Lines

Words are separated by blanks. A word that holds blanks is written in double quotes;
inside quotes `\"`, `\\`, `\t`, `\r` and `\n` stand for a quote, a backslash, a tab, a
carriage return and a line feed. A line whose first word begins with `#` is a comment;
blank lines are skipped.

A control (ID) and a command may be written as their number or by their name in the
tables below: `click 1005` and `click Add` press the same button. Names ignore case,
blanks and a last question mark (`click "Delete Line"`, `click deleteline`). The
transcript shows numbers, whichever was written. A name of several words is quoted.

| line | the user... | example |
|---|---|---|
)";

// One row of the word table. The form and the example are printed as code through Cell, while the
// meaning goes in as plain Markdown; a vertical bar in any of the three would start a new column.
struct Word {
    const char* form;
    const char* meaning;
    const char* example;
};

// Rows are printed in this order. Only DriveManual reads the table, so a new row changes the
// manual and not what a script can do. Long meanings are adjacent literals, which the language
// joins without a gap, so each piece but the last ends in a blank.
const Word kWords[] = {
    {"answer ok",
     "queues OK as the answer to the next message box that has OK and Cancel "
     "(first in, first out); a box with OK alone needs no answer",
     "answer ok"},
    {"answer cancel", "queues Cancel as that answer", "answer cancel"},
    {"answer enter", "queues Enter as that answer: the box's default button, Cancel",
     "answer enter"},
    {"choose PATH",
     "queues the file chosen in the next file dialog; a relative path is taken "
     "from the working directory",
     "choose run1.dsc"},
    {"choose cancel", "queues a cancelled file dialog", "choose cancel"},
    {"command ID",
     "sends command ID to the topmost window: a menu item, a key "
     "(1 = Exit, and Enter in a dialog; 2 = the close box, and Escape in a dialog; in the "
     "main form Ctrl+Return = 32852, Return in the listing = 32853)",
     "command Undo"},
    {"syscommand ID", "chooses system command ID (decimal) from the window menu", "syscommand 16"},
    {"click ID",
     "clicks control ID: a check box toggles, a radio button checks, a push "
     "button is pressed",
     "click Add"},
    {"doubleclick ID POS", "double-clicks edit box ID at character position POS",
     "doubleclick Listing 0"},
    {"select ID INDEX", "selects entry INDEX (from 0) of list box ID", "select Name 0"},
    {"focus ID", "moves the input focus to control ID", "focus Listing"},
    {"caret ID POS",
     "puts the caret of edit box ID at character position POS (the focus "
     "stays)",
     "caret Listing 0"},
    {"type ID TEXT",
     "types TEXT at the end of edit field ID, one character at a time; in list box ID each "
     "character is a key typed there (in the name and value lists a value symbol takes that "
     "value, a capital letter goes to a parameter's name), and a message box that a key "
     "brings up takes the keys after it",
     "type Name \"Width\""},
    {"erase ID N", "removes the last N characters of edit field ID, one at a time", "erase Name 2"},
    {"ok", "presses OK of the open dialog", "ok"},
    {"cancel", "presses Cancel of the open dialog", "cancel"},
    {"profile SECTION ENTRY VALUE", "sets a string of the application profile",
     "profile InstallSettings InstallPath /usr/share/quillet"},
    {"cd DIR", "makes DIR the working directory", "cd runs"},
    {"dump", "prints the state of the topmost window (below)", "dump"},
    {"state", "prints the fields of the application state (below)", "state"},
    {"summary",
     "prints what the set summary window shows, once the set's count that runs aside is back",
     "summary"},
    {"activate LIST ITEM",
     "activates item ITEM of list LIST of the set summary window, both "
     "counted from 0, as a click on a line there does",
     "activate 0 1"},
    {"closesummary", "closes the set summary window", "closesummary"},
};

// The line break at the start leaves a blank line after the last word row and so ends that table.
// The descriptions of dump and state repeat the layout and field names written by DumpWindow and
// DumpState, so a change to either output has to be carried over here.
const char* const kTranscript = R"(
## Transcript

One line per event, in order:

- `message: TEXT [OK]`, or `message: TEXT [OK Cancel] -> OK` (or `-> Cancel`): every
  message box, its text with tab, CR, LF and backslash written as `\t`, `\r`, `\n`,
  `\\`.
- `file dialog: save "TITLE" -> PATH`, `file dialog: open "TITLE" -> cancel`.
- `dialog ID opened`, and `dialog ID closed OK` (or `Cancel`), for each dialog.
- `help: PATH` when the help viewer is asked for the contents of PATH.
- `menu ID: TEXT` when the program changes a menu item (`(disabled)` after it when it
  cannot be chosen), `menu ID hidden` when it hides one.
- `summary opened` and `summary closed` for the set summary window.
- `end` last.

`dump` of the main form prints its `caption:`, then `checked:` and `hidden:` (the
checked and the hidden controls, ascending, `-` for none), each list box (1001, 1004,
1011) as `list ID: N` and one line per entry (`* ` marks the selected one), the
listing (`listing:`) and the description number (`number:`). Inside a dialog it prints
`caption:`, `checked:`, `hidden:` and `field ID: TEXT` for each edit field.

`state` prints one `name: value` line for each of `selectedParameter`,
`selectedValue`, `selectedLine`, `assessmentChoice`, `completedCount`,
`trainingMode`, `parameterizationMode`, `recognitionMode`, `listingFocused`,
`dscPath`, `expPath`, `trnPath`, `tmpPath`, `currentPath`, `title`.

## Names of controls and commands
)";

// The file is queued before the command New because a file dialog takes a choice that is already
// waiting and stops the run without one. Indexes count from 0, so "select Value 1" takes the
// second value.
const char* const kExample = R"(
## Example

A new set with one range parameter, then a training description:

```
choose run1.dsc
command New
click Parameterization
click Add
type Name Temperature
click Range
type Subranges 4
type Low 0
type Upper 10
ok
click Parameterization
click Training
select Name 0
select Value 1
click "Value Selected"
click Positive
click Complete
dump
```
)";

// Code quoting keeps Markdown from interpreting the text. The text must hold no backquote, which
// would end the quoting early.
std::string Cell(const std::string& text) {
    return "`" + text + "`";
}

// Appends one two-column table to text, with heading as the title of the first column. Empty names
// still give the two head lines.
void AppendTable(std::string& text, const char* heading, const std::vector<ScriptName>& names) {
    std::vector<ScriptName> sorted = names;
    // Sorts a copy, since names is const. The stable sort keeps several names of one id in the
    // order they were given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ScriptName& a, const ScriptName& b) { return a.id < b.id; });
    // The leading line break sets the table off from what stands before it. The std::string is
    // needed because two character pointers cannot be added.
    text += std::string("\n| ") + heading + " | name |\n|---|---|\n";
    for (const ScriptName& name : sorted)
        text += "| " + std::to_string(name.id) + " | " + Cell(name.name) + " |\n";
}

} // namespace

std::string DriveManual() {
    std::string text = kIntroduction;
    for (const Word& word : kWords)
        text += "| " + Cell(word.form) + " | " + word.meaning + " | " + Cell(word.example) + " |\n";
    text += kTranscript;
    for (const WindowScriptNames& window : AllScriptNames()) {
        // The text so far ends in a line break, so the one added here leaves a blank line before
        // the heading. A dialogId of 129 gives a heading that starts with "### 129: ".
        text += "\n### " + std::to_string(window.dialogId) + ": " + window.what + "\n";
        AppendTable(text, "control", window.controls);
        AppendTable(text, "command", window.commands);
    }
    text += kExample;
    return text;
}

} // namespace quillet
