#include "ScriptNames.h"

#include "Resources.h"
#include "platform/Platform.h"

namespace quillet {

namespace {

// Names are the captions of the controls and menu items, shortened where a caption is
// long or used twice in one window; an edit field or list takes the name of its label.
const std::vector<WindowScriptNames> kScriptNames = [] {
    const std::vector<ScriptName> parameterControls = {
        {kIdOk, "OK"},   {kIdCancel, "Cancel"}, {1006, "Name"}, {1007, "Yes/No"},
        {1008, "Range"}, {1009, "Subranges"},   {1010, "Low"},  {1011, "Upper"},
    };
    const std::vector<ScriptName> dialogCommands = {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
    std::vector<ScriptName> mainCommands = {
        {kIdOk, "Exit"},
        {kIdCancel, "Close Form"},
        {32773, "New"},
        {57601, "Open"},
        {32783, "Set Summary"},
        {kUndoCommand, "Undo"},
        {kRedoCommand, "Redo"},
        {kStepsLetGoCommand, "Older Steps Let Go"},
        {32782, "Go to Line"},
        {32774, "Contents"},
        {32775, "About"},
        {kCommandHelp, "Help"},
        {1006, "Edit Parameter"},
        {32850, "Take Value"},
        {32851, "Go to Values"},
        {32852, "Complete and Restart"},
        {32853, "Open Caret Line"},
    };
    for (int i = 0; i < kRecentSetCount; ++i)
        mainCommands.push_back({kRecentSetCommand + i, "Recent " + std::to_string(i + 1)});
    return std::vector<WindowScriptNames>{
        {kMainFormTemplate,
         "the main form",
         {
             {kIdCancel, "Close Form"},
             {1001, "Name"},
             {1002, "Training"},
             {1004, "Value"},
             {1005, "Add"},
             {1016, "Value Selected"},
             {1017, "Complete"},
             {1018, "Positive"},
             {1019, "Negative"},
             {1007, "Parameterization"},
             {1008, "Delete"},
             {1009, "Delete All Parameters"},
             {1010, "Select Line"},
             {1011, "Description"},
             {1012, "Delete Parameter"},
             {1013, "Delete All Lines"},
             {1033, "Listing"},
             {1014, "Delete Line"},
             {1015, "Recognition"},
         },
         mainCommands},
        {kNewParameterTemplate, "the new parameter dialog", parameterControls, dialogCommands},
        {kParameterEditTemplate, "the parameter edit dialog", parameterControls, dialogCommands},
        {kGoToLineTemplate,
         "the Go to Line dialog",
         {{1001, "Line"}, {kIdOk, "OK"}, {kIdCancel, "Cancel"}},
         dialogCommands},
        {kAboutBoxTemplate, "the about box", {{kIdOk, "OK"}}, dialogCommands},
    };
}();

// The name folded for comparison: letters in lower case, no blanks, no trailing "?".
std::string Folded(const std::string& name) {
    std::string folded;
    for (char c : name) {
        if (c == ' ' || c == '\t')
            continue;
        folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (!folded.empty() && folded.back() == '?')
        folded.pop_back();
    return folded;
}

} // namespace

const std::vector<WindowScriptNames>& AllScriptNames() {
    return kScriptNames;
}

const WindowScriptNames* FindScriptNames(int dialogId) {
    for (const WindowScriptNames& window : kScriptNames)
        if (window.dialogId == dialogId)
            return &window;
    return nullptr;
}

int IdOfScriptName(const std::vector<ScriptName>& names, const std::string& name) {
    const std::string wanted = Folded(name);
    if (wanted.empty())
        return 0;
    for (const ScriptName& entry : names)
        if (Folded(entry.name) == wanted)
            return entry.id;
    return 0;
}

} // namespace quillet
