#pragma once

#include <string>
#include <vector>

namespace quillet {

// Template, menu, string and icon numbers of the program.
inline constexpr int kAboutBoxTemplate = 100;
inline constexpr int kMainFormTemplate = 102;
inline constexpr int kNewParameterTemplate = 129;
inline constexpr int kParameterEditTemplate = 130;
inline constexpr int kGoToLineTemplate = 131;
inline constexpr int kMainMenu = 132;
inline constexpr int kAboutMenuString = 101;

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    CheckBox,    // toggles itself when clicked
    RadioButton, // checks itself; unchecks the other radio buttons of its run
    ListBox,
    Edit,
    Static,
    GroupBox,
    Icon, // a static showing an icon resource; its text is the icon number
};

// Control styles, combined as bits.
enum Style : unsigned {
    kSorted = 1u << 0,
    kNotify = 1u << 1,
    kVScroll = 1u << 2,
    kHScroll = 1u << 3,
    kBorder = 1u << 4,
    kMultiLine = 1u << 5,
    kReadOnly = 1u << 6,
    kTabStop = 1u << 9,
    kGroup = 1u << 10,
    kCentred = 1u << 11,
    kRightAligned = 1u << 12,
};

// One control; position and size in dialog units.
struct ControlTemplate {
    int id; // kIdStatic (-1) for controls without an id
    ControlKind kind;
    std::string text;
    int x, y, width, height;
    unsigned style;
    // The letter that Alt chooses the control with, shown underlined; 0 for none. The
    // text stays as it is: the platform marks the letter where it shows the text.
    char mnemonic = 0;
};

// One dialog; size in dialog units of its font. Controls in template (= tab) order.
struct DialogTemplate {
    int id;
    std::string caption;
    int width, height;
    std::string fontName;
    int fontPoints;
    int menuId;       // 0 for none
    bool contextHelp; // a help button in the title bar
    bool ownTaskbarEntry;
    std::vector<ControlTemplate> controls;
};

struct MenuItem {
    std::string text;
    int command;
    // Keys that choose the item from anywhere in the window, in portable text ("Ctrl+Z");
    // the first is the one the menu shows.
    std::vector<std::string> shortcuts = {};
    char mnemonic = 0; // as for a control
    // Whether the item can be chosen when the window opens; the program may change it.
    bool enabled = true;
    // Whether the menu shows the item when the window opens; the program may change it.
    bool shown = true;
};

// An item with command 0 is a separator line between the items around it.
inline constexpr int kMenuSeparator = 0;

struct MenuPopup {
    std::string text;
    std::vector<MenuItem> items;
    char mnemonic = 0;
};

struct MenuTemplate {
    int id;
    std::vector<MenuPopup> popups;
};

// A key that issues a command anywhere in a dialog, beside the shortcuts of its menu.
// A command that is a control of the dialog acts only while the control is shown, as a
// click on it would.
struct Accelerator {
    std::string key; // portable text: "F2", "Ctrl+Return"
    int command;
};

// A key pressed in one control that issues a command in place of the control's own use
// of the key.
struct ControlKey {
    int control;
    std::string key;
    int command;
};

// The menu that a control offers on a right click or the menu key.
struct ControlMenu {
    int control;
    std::vector<MenuItem> items;
};

// The keyboard of one dialog beyond its controls and menu.
struct DialogKeys {
    int dialogId;
    std::vector<Accelerator> accelerators;
    std::vector<ControlKey> controlKeys;
    std::vector<ControlMenu> controlMenus;
    // Whether Enter and Escape end the dialog (commands 1 and 2), as in a dialog box. A
    // main window keeps both keys for its controls: no key closes it by accident.
    bool enterAndEscapeEnd = true;
};

// How a window that the user may resize gives the room beyond its template's size to its
// controls: each listed control moves by moveX of the extra width and moveY of the
// extra height, and grows by growX and growY of them. A control not listed keeps its
// place and size. The window opens at least at the template's size.
struct ControlGrowth {
    int control;      // its id, or kIdStatic for a control without one...
    std::string text; // ...which is then the one with this text
    double moveX, growX, moveY, growY;
};

struct DialogGrowth {
    int dialogId;
    std::vector<ControlGrowth> controls;
};

// The template with the number, or nullptr.
const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate* FindMenu(int id);
// The keys of the dialog with the template number, or nullptr when it has none.
const DialogKeys* FindDialogKeys(int id);
// How the dialog with the template number grows, or nullptr when it keeps its size.
const DialogGrowth* FindDialogGrowth(int id);
// String resource id; empty when there is none.
std::string LoadString(int id);

// Radio buttons form groups of consecutive radio buttons in template order.
// Returns the ids of the group that holds id (empty when id is no radio button).
std::vector<int> RadioGroupOf(const DialogTemplate& dialog, int id);

} // namespace quillet
