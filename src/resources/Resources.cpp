/*
 * Keeps the program's dialog layouts, its menu, the main form's extra keys and its resize rules as
 * constant tables, and hands them out by number. A caller looks up a dialog by its template
 * number, follows the menuId in it to the menu, and asks separately for keys and growth, which
 * only the main form has. The tables refer to controls by id, so a control's row, key and growth
 * entry must agree on that id. The returned pointers lead to objects with static storage: they
 * stay valid until the program ends and must not be deleted. Because the tables hold strings and
 * vectors built at start-up, an initializer of a global in another source file must not rely on
 * them.
 */
#include "Resources.h"

#include "AboutBoxIds.h"
#include "GoToLineIds.h"
#include "MainFormIds.h"
#include "ParameterIds.h"

namespace quillet {

namespace {

// The bits that the three lists of the main form have in common; the name list adds kHScroll and
// the description list adds kSorted.
constexpr unsigned kListStyle = kNotify | kVScroll | kBorder | kTabStop;
constexpr unsigned kFieldStyle = kBorder | kTabStop;

// Row order is tab order, and it also defines the radio group: Positive and Negative must stay
// adjacent, since any other control between them would make RadioGroupOf see two groups. The Alt
// letters differ from each other and from the menu letters F, E and H, so a new control needs a
// letter still free. The two buttons captioned "Delete All" are told apart by their id and by the
// letters l and t.
const DialogTemplate kMainForm{
    kMainFormTemplate,
    "Quillet",
    497,
    338,
    "MS Sans Serif",
    8,
    kMainMenu,
    true,
    true,
    {
        {ids::kCloseForm, ControlKind::PushButton, "Close Form", 186, 317, 98, 14, kTabStop, 'C'},
        {ids::kNameList, ControlKind::ListBox, "", 14, 29, 257, 209, kListStyle | kHScroll},
        {ids::kTraining, ControlKind::CheckBox, "Training?", 421, 134, 45, 10, kTabStop, 'g'},
        {kIdStatic, ControlKind::Static, "Name", 14, 17, 254, 8, kCentred},
        {ids::kValueCaption, ControlKind::Static, "Value", 282, 16, 74, 8, kCentred},
        {ids::kValueList, ControlKind::ListBox, "", 279, 29, 79, 209, kListStyle},
        {ids::kAdd, ControlKind::PushButton, "Add", 421, 200, 69, 14, kTabStop, 'A'},
        {ids::kValueSelected, ControlKind::PushButton, "Value Selected", 422, 13, 68, 14, kTabStop,
         'V'},
        {ids::kComplete, ControlKind::PushButton, "Complete", 422, 27, 68, 14, kTabStop, 'o'},
        {ids::kParametersGroup, ControlKind::GroupBox, "Parameters", 7, 7, 357, 236, 0},
        {ids::kPositive, ControlKind::RadioButton, "Positive", 422, 150, 41, 10, 0, 'P'},
        {ids::kNegative, ControlKind::RadioButton, "Negative", 422, 162, 45, 10, 0, 'N'},
        {ids::kAssessmentGroup, ControlKind::GroupBox, "", 416, 142, 74, 34, 0},
        {ids::kParameterization, ControlKind::CheckBox, "Parameterization", 422, 102, 68, 10,
         kTabStop, 'z'},
        {ids::kDelete, ControlKind::PushButton, "Delete", 421, 214, 69, 14, kTabStop, 'D'},
        {ids::kDeleteAll, ControlKind::PushButton, "Delete All", 421, 228, 69, 14, kTabStop, 'l'},
        {ids::kSelectLine, ControlKind::PushButton, "Select Line", 422, 41, 68, 14, kTabStop, 'S'},
        {ids::kDescriptionList, ControlKind::ListBox, "", 370, 29, 39, 209, kListStyle | kSorted},
        {ids::kDescriptionNumber, ControlKind::Static, "56466", 366, 16, 48, 8, kCentred},
        {ids::kDescriptionGroup, ControlKind::GroupBox, "Description # ", 363, 7, 54, 236, 0},
        {ids::kDeleteDescriptionParameter, ControlKind::PushButton, "Delete Parameter", 422, 56, 68,
         14, kTabStop, 'm'},
        {ids::kDeleteAllLines, ControlKind::PushButton, "Delete All", 422, 84, 68, 14, kTabStop,
         't'},
        {ids::kListing, ControlKind::Edit, "", 7, 247, 483, 67,
         kMultiLine | kReadOnly | kVScroll | kHScroll | kBorder | kTabStop},
        {ids::kDeleteLine, ControlKind::PushButton, "Delete Line", 422, 70, 68, 14, kTabStop, 'i'},
        {ids::kRecognition, ControlKind::CheckBox, "Recognition", 421, 118, 54, 10, kTabStop, 'R'},
    }};

// The two parameter dialogs share their controls but for the place of OK and Cancel.
std::vector<ControlTemplate> ParameterControls(int okX, int cancelX, int buttonY) {
    // Each call builds a new vector, so the two dialogs own separate copies. Yes/No and Range must
    // stay next to each other to form one radio group. Labels end just before their fields: the
    // low label ends at 99 + 118 = 217 and the upper one at 102 + 115 = 217, both 5 units left of
    // the fields at 222. A longer label text needs its x and width changed together to keep that
    // edge.
    return {
        {kIdOk, ControlKind::DefaultPushButton, "OK", okX, buttonY, 50, 14, kTabStop, 'O'},
        {kIdCancel, ControlKind::PushButton, "Cancel", cancelX, buttonY, 50, 14, kTabStop, 'C'},
        {parameter_ids::kName, ControlKind::Edit, "", 17, 33, 309, 14, kFieldStyle},
        {kIdStatic, ControlKind::Static, "Name of Parameter", 107, 16, 130, 9, kCentred},
        {kIdStatic, ControlKind::GroupBox, "Range of Data", 21, 59, 69, 56, 0},
        {parameter_ids::kYesNo, ControlKind::RadioButton, "Yes/No?", 34, 76, 45, 10, 0, 'Y'},
        {parameter_ids::kRange, ControlKind::RadioButton, "Range?", 34, 96, 41, 10, 0, 'R'},
        {parameter_ids::kSubranges, ControlKind::Edit, "", 277, 57, 50, 15, kFieldStyle},
        {parameter_ids::kSubrangesLabel, ControlKind::Static, "Quantity of Subranges :", 171, 60,
         100, 11, kRightAligned},
        {parameter_ids::kLow, ControlKind::Edit, "", 222, 79, 105, 14, kFieldStyle},
        {parameter_ids::kUpper, ControlKind::Edit, "", 222, 99, 105, 14, kFieldStyle},
        {parameter_ids::kLowLabel, ControlKind::Static, "Low Boundary of Range :", 99, 82, 118, 11,
         kRightAligned},
        {parameter_ids::kUpperLabel, ControlKind::Static, "Upper Boundary of Range :", 102, 102,
         115, 11, kRightAligned},
    };
}

// The buttons sit at y 122 and are 14 high, so they end at 136 within the height of 143. Moving
// them down means raising the height too.
const DialogTemplate kNewParameter{kNewParameterTemplate,
                                   "Enter New Parameter",
                                   341,
                                   143,
                                   "MS Sans Serif",
                                   8,
                                   0,
                                   false,
                                   false,
                                   ParameterControls(105, 193, 122)};

// Here the buttons end at 126 + 14 = 140 within the height of 153. A control added in
// ParameterControls appears in this dialog as well and has to fit both sizes.
const DialogTemplate kParameterEdit{
    kParameterEditTemplate,         "Parameter Edit", 345, 153, "MS Sans Serif", 8, 0, false, false,
    ParameterControls(73, 175, 126)};

// The icon row carries its resource number as text, which is why the number is converted to a
// string. The other rows without an id share kIdStatic, so only OK can be found by id.
const DialogTemplate kAboutBox{
    kAboutBoxTemplate,
    "About Vormex",
    235,
    55,
    "MS Sans Serif",
    8,
    0,
    false,
    false,
    {
        {kIdStatic, ControlKind::Icon, std::to_string(kApplicationIcon), 11, 17, 20, 20, 0},
        {kIdStatic, ControlKind::Static, "Vormex Version 1.0.1", 40, 10, 119, 8, 0},
        {kIdStatic, ControlKind::Static, "Coded descriptions of experiments", 40, 25, 119, 8, 0},
        {about_box_ids::kOk, ControlKind::DefaultPushButton, "OK", 178, 7, 50, 14,
         kGroup | kTabStop, 'O'},
        {kIdStatic, ControlKind::Static, "quillet.example", 38, 40, 47, 8, 0},
    }};

// Asks for the number of the listing line that the caret goes to.
const DialogTemplate kGoToLine{
    kGoToLineTemplate,
    "Go to Line",
    186,
    50,
    "MS Sans Serif",
    8,
    0,
    false,
    false,
    {
        {kIdStatic, ControlKind::Static, "Line number:", 7, 10, 56, 8, kRightAligned},
        {go_to_line_ids::kLineField, ControlKind::Edit, "", 68, 7, 111, 14, kFieldStyle},
        {kIdOk, ControlKind::DefaultPushButton, "OK", 75, 29, 50, 14, kTabStop, 'O'},
        {kIdCancel, ControlKind::PushButton, "Cancel", 129, 29, 50, 14, kTabStop, 'C'},
    }};

// The recent set items use five consecutive ids from kFirstRecentSet, 32790 to 32794. Raising
// kRecentSetCount needs another item here as well as another name in kCommandNames; the
// static_assert beside the names does not check this menu. The two trailing flags of an item are
// enabled and shown, in that order: recent sets start enabled but hidden, Undo and Redo start
// visible but disabled. Redo answers to both of its keys, while the menu shows Ctrl+Shift+Z.
const MenuTemplate kMenu{
    kMainMenu,
    {
        {"File",
         {{"New Descriprion", ids::kNewDescription, {"Ctrl+N"}, 'N'},
          {"Open Description", ids::kOpenDescription, {"Ctrl+O"}, 'O'},
          {"Set Summary", ids::kSetSummary, {"Ctrl+I"}, 'S'},
          {"Exit", ids::kExit, {"Ctrl+Q"}, 'x'},
          // The sets opened last, each named by the program; hidden while there is none.
          {"", kMenuSeparator},
          {"", ids::kFirstRecentSet, {}, '1', true, false},
          {"", ids::kFirstRecentSet + 1, {}, '2', true, false},
          {"", ids::kFirstRecentSet + 2, {}, '3', true, false},
          {"", ids::kFirstRecentSet + 3, {}, '4', true, false},
          {"", ids::kFirstRecentSet + 4, {}, '5', true, false}},
         'F'},
        // The program names the step in Undo and Redo, and enables each while it has one.
        {"Edit",
         {{"Undo", ids::kUndo, {"Ctrl+Z"}, 'U', false},
          {"Redo", ids::kRedo, {"Ctrl+Shift+Z", "Ctrl+Y"}, 'R', false},
          {"Older steps were let go to save disk space", ids::kStepsLetGo, {}, 'O', false, false},
          {"Go to Line...", ids::kGoToLine, {"Ctrl+G"}, 'G'}},
         'E'},
        {"Help",
         {{"Contents", ids::kHelpContents, {}, 'C'}, {"About Quillet", ids::kAbout, {}, 'A'}},
         'H'},
    }};

// The main form: F2 edits the selected parameter, Ctrl+Return stores the description
// and goes back to the first parameter; in the name list Return goes on to the values,
// in the value list it takes the value and goes back to the next parameter; in the
// listing it opens the line of the caret; the name list's menu edits a parameter.
// Neither Enter nor Escape closes the window.
const DialogKeys kMainFormKeys{
    kMainFormTemplate,
    {{"F2", ids::kEditCommand},
     {"Ctrl+Return", ids::kCompleteAndRestart},
     {"Ctrl+Enter", ids::kCompleteAndRestart}},
    {{ids::kNameList, "Return", ids::kGoToValues},
     {ids::kNameList, "Enter", ids::kGoToValues},
     {ids::kValueList, "Return", ids::kTakeValueAndNext},
     {ids::kValueList, "Enter", ids::kTakeValueAndNext},
     {ids::kListing, "Return", ids::kOpenCaretLine},
     {ids::kListing, "Enter", ids::kOpenCaretLine}},
    {{ids::kNameList, {{"Edit Parameter...", ids::kEditCommand, {}, 'E'}}}},
    false,
};

// The main window gives extra width to the name list (names are long) and to the
// listing; the columns right of the name list move with its right edge. Extra height
// goes two thirds to the listing and one third to the three lists.
constexpr double kListShare = 1.0 / 3;
// The numbers after the text are moveX, growX, moveY and growY. With 90 units of extra height the
// lists grow by 30, the listing moves down 30 and grows by 60, and Close Form moves down 90, so
// the gaps between them stay the same. The shares of the listing must add up to 1 or it would
// drift from the button below. Close Form takes half the extra width, which keeps its distance
// from the middle. The "Name" caption has no id and is matched by its text, so renaming it in
// kMainForm means renaming it here. A control added right of the name list needs a row, or the
// widening list would run into it.
const DialogGrowth kMainFormGrowth{kMainFormTemplate,
                                   {
                                       {ids::kParametersGroup, "", 0, 1, 0, kListShare},
                                       {kIdStatic, "Name", 0, 1, 0, 0},
                                       {ids::kNameList, "", 0, 1, 0, kListShare},
                                       {ids::kValueCaption, "", 1, 0, 0, 0},
                                       {ids::kValueList, "", 1, 0, 0, kListShare},
                                       {ids::kDescriptionGroup, "", 1, 0, 0, kListShare},
                                       {ids::kDescriptionNumber, "", 1, 0, 0, 0},
                                       {ids::kDescriptionList, "", 1, 0, 0, kListShare},
                                       {ids::kValueSelected, "", 1, 0, 0, 0},
                                       {ids::kComplete, "", 1, 0, 0, 0},
                                       {ids::kSelectLine, "", 1, 0, 0, 0},
                                       {ids::kDeleteDescriptionParameter, "", 1, 0, 0, 0},
                                       {ids::kDeleteLine, "", 1, 0, 0, 0},
                                       {ids::kDeleteAllLines, "", 1, 0, 0, 0},
                                       {ids::kParameterization, "", 1, 0, 0, 0},
                                       {ids::kRecognition, "", 1, 0, 0, 0},
                                       {ids::kTraining, "", 1, 0, 0, 0},
                                       {ids::kAssessmentGroup, "", 1, 0, 0, 0},
                                       {ids::kPositive, "", 1, 0, 0, 0},
                                       {ids::kNegative, "", 1, 0, 0, 0},
                                       {ids::kAdd, "", 1, 0, 0, 0},
                                       {ids::kDelete, "", 1, 0, 0, 0},
                                       {ids::kDeleteAll, "", 1, 0, 0, 0},
                                       {ids::kListing, "", 0, 1, kListShare, 1 - kListShare},
                                       {ids::kCloseForm, "", 0.5, 0, 1, 0},
                                   }};

} // namespace

const DialogGrowth* FindDialogGrowth(int id) {
    return id == kMainFormGrowth.dialogId ? &kMainFormGrowth : nullptr;
}

const DialogTemplate* FindDialogTemplate(int id) {
    // A new template has to be added to this list, or looking up its number gives nullptr.
    for (const DialogTemplate* dialog :
         {&kMainForm, &kNewParameter, &kParameterEdit, &kAboutBox, &kGoToLine})
        if (dialog->id == id)
            return dialog;
    return nullptr;
}

const MenuTemplate* FindMenu(int id) {
    // A dialog without a menu has menuId 0, which matches nothing here and gives nullptr.
    return id == kMenu.id ? &kMenu : nullptr;
}

// For the other dialogs the result is nullptr, so the default of enterAndEscapeEnd never reaches
// the caller through this function; it has to choose the behaviour of Enter and Escape itself.
const DialogKeys* FindDialogKeys(int id) {
    return id == kMainFormKeys.dialogId ? &kMainFormKeys : nullptr;
}

std::string LoadString(int id) {
    // The letter mark is part of this text, unlike in the templates and the menu, where the
    // mnemonic is a separate field.
    return id == kAboutMenuString ? "&About Vormex..." : std::string();
}

// Collects one run of radio buttons at a time and returns the first that contains id. For
// kNegative in the main form, Positive starts the run {1018}, Negative makes it {1018, 1019} and
// sets holds, and the frame after them ends it.
std::vector<int> RadioGroupOf(const DialogTemplate& dialog, int id) {
    std::vector<int> run;
    bool holds = false;
    for (const auto& control : dialog.controls) {
        // A radio button joins the current run unless it carries kGroup and the run already has
        // members. With buttons A, B and C where only C has kGroup, the runs are {A, B} and {C}.
        // On the first button of a run the bit makes no difference.
        if (control.kind == ControlKind::RadioButton && !(run.size() && (control.style & kGroup))) {
            run.push_back(control.id);
            holds = holds || control.id == id;
            continue;
        }
        // The run is complete before the current control is considered, so a kGroup button that
        // starts the next group is not included.
        if (holds)
            return run;
        // The finished run did not contain id, so holds is already false here and only the ids
        // need dropping.
        run.clear();
        // A radio button gets this far only when its kGroup bit closed the previous run; it
        // becomes the first member of the next one.
        if (control.kind == ControlKind::RadioButton) {
            run.push_back(control.id);
            holds = control.id == id;
        }
    }
    // Covers a run that reaches the last control, where nothing follows to end it. Without the
    // check on holds, an id that is no radio button would get that last run instead of an empty
    // result.
    return holds ? run : std::vector<int>{};
}

} // namespace quillet
