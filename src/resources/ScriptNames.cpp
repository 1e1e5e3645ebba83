#include "ScriptNames.h"

#include "AboutBoxIds.h"
#include "GoToLineIds.h"
#include "MainFormIds.h"
#include "ParameterIds.h"
#include "Resources.h"

#include <cstddef>

namespace quillet {

namespace {

// Names are the captions of the controls and menu items, shortened where a caption is
// long or used twice in one window; an edit field or list takes the name of its label.
// Each window's names sit beside its ids in the window's header of ids.
template <std::size_t N> std::vector<ScriptName> Names(const NamedId (&names)[N]) {
    std::vector<ScriptName> list;
    for (const NamedId& entry : names)
        list.push_back({entry.id, std::string(entry.name)});
    return list;
}

const std::vector<WindowScriptNames> kScriptNames = [] {
    const std::vector<ScriptName> dialogCommands = Names(kDialogCommandNames);
    return std::vector<WindowScriptNames>{
        {kMainFormTemplate, "the main form", Names(ids::kControlNames), Names(ids::kCommandNames)},
        {kNewParameterTemplate, "the new parameter dialog", Names(parameter_ids::kControlNames),
         dialogCommands},
        {kParameterEditTemplate, "the parameter edit dialog", Names(parameter_ids::kControlNames),
         dialogCommands},
        {kGoToLineTemplate, "the Go to Line dialog", Names(go_to_line_ids::kControlNames),
         dialogCommands},
        {kAboutBoxTemplate, "the about box", Names(about_box_ids::kControlNames), dialogCommands},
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
