#include "resources/AboutBoxIds.h"
#include "resources/GoToLineIds.h"
#include "resources/MainFormIds.h"
#include "resources/ParameterIds.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

namespace quillet {
namespace {

// A window's ids as its header of ids names them.
struct WindowIds {
    int dialogId;
    std::span<const NamedId> controls;
    std::span<const NamedId> commands;
    std::span<const int> unnamed;
};

const WindowIds kWindows[] = {
    {kMainFormTemplate, ids::kControlNames, ids::kCommandNames, ids::kUnnamedIds},
    {kNewParameterTemplate, parameter_ids::kControlNames, kDialogCommandNames,
     parameter_ids::kUnnamedIds},
    {kParameterEditTemplate, parameter_ids::kControlNames, kDialogCommandNames,
     parameter_ids::kUnnamedIds},
    {kGoToLineTemplate, go_to_line_ids::kControlNames, kDialogCommandNames, {}},
    {kAboutBoxTemplate, about_box_ids::kControlNames, kDialogCommandNames, {}},
};

// Every id a template, its menu, its keys and its growth carry is one that the window's header
// names, and every named control is one of the template's.
TEST(TemplateIds, EveryIdOfATemplateIsNamedInItsHeader) {
    for (const WindowIds& window : kWindows) {
        SCOPED_TRACE(window.dialogId);
        const DialogTemplate* layout = FindDialogTemplate(window.dialogId);
        ASSERT_NE(layout, nullptr);
        std::set<int> named(window.unnamed.begin(), window.unnamed.end());
        std::set<int> namedControls;
        for (const NamedId& entry : window.controls)
            namedControls.insert(entry.id);
        named.insert(namedControls.begin(), namedControls.end());
        for (const NamedId& entry : window.commands)
            named.insert(entry.id);

        std::set<int> controls;
        std::set<int> used;
        for (const ControlTemplate& control : layout->controls) {
            if (control.id == kIdStatic)
                continue;
            EXPECT_TRUE(controls.insert(control.id).second) << "two controls " << control.id;
            used.insert(control.id);
        }
        if (const MenuTemplate* menu = FindMenu(layout->menuId))
            for (const MenuPopup& popup : menu->popups)
                for (const MenuItem& item : popup.items)
                    if (item.command != kMenuSeparator)
                        used.insert(item.command);
        if (const DialogKeys* keys = FindDialogKeys(window.dialogId)) {
            for (const Accelerator& key : keys->accelerators)
                used.insert(key.command);
            for (const ControlKey& key : keys->controlKeys) {
                used.insert(key.control);
                used.insert(key.command);
            }
            for (const ControlMenu& menu : keys->controlMenus) {
                used.insert(menu.control);
                for (const MenuItem& item : menu.items)
                    used.insert(item.command);
            }
        }
        if (const DialogGrowth* growth = FindDialogGrowth(window.dialogId))
            for (const ControlGrowth& control : growth->controls)
                if (control.control != kIdStatic)
                    used.insert(control.control);
        for (int id : used)
            EXPECT_EQ(named.count(id), 1u) << id << " has no name in the window's header";
        for (int id : namedControls)
            EXPECT_EQ(controls.count(id), 1u) << id << " is named but no control of the template";
        for (int id : window.unnamed)
            EXPECT_EQ(used.count(id), 1u) << id << " is listed but the window does not use it";
    }
}

} // namespace
} // namespace quillet
