#pragma once

#include <string>
#include <vector>

namespace quillet {

// The names by which a script of the scripted driver may call the controls and the
// commands of a window, beside their numbers. Each name is unique within its window;
// the driver's manual lists them.
struct ScriptName {
    int id;
    std::string name;
};

struct WindowScriptNames {
    int dialogId;                     // the template number
    std::string what;                 // the window as the manual names it
    std::vector<ScriptName> controls; // the controls a user acts on, in template order
    std::vector<ScriptName> commands; // menu items and keys; controls may be sent too
};

// Every window that has names, the main form first.
const std::vector<WindowScriptNames>& AllScriptNames();

// The names of the window with the template number, or nullptr.
const WindowScriptNames* FindScriptNames(int dialogId);

// The id that name stands for among names, or 0. Case, blanks and a trailing
// question mark do not matter: "delete all lines" and "DeleteAllLines" name the same
// control as "Delete All Lines".
int IdOfScriptName(const std::vector<ScriptName>& names, const std::string& name);

} // namespace quillet
