// The keyboard data of the templates: every button, check box, radio button and menu
// has a mnemonic letter of its own text that no other of its window shares, every key
// of a window issues one command, and keys and menus name controls the window has.

#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

namespace quillet {
namespace {

// The default push button is a kind of its own, so both button kinds are listed. Controls of other
// kinds are skipped by the test and need no letter.
bool TakesMnemonic(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton ||
           kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which a plain char above 127 may have.
bool HasLetter(const std::string& text, char letter) {
    for (char c : text)
        if (std::tolower(static_cast<unsigned char>(c)) ==
            std::tolower(static_cast<unsigned char>(letter)))
            return true;
    return false;
}

// Records the letter of one item of a window; fails on a clash or a foreign letter.
class Letters {
public:
    explicit Letters(std::string window) : m_window(std::move(window)) {}
    // Letters are compared in lower case, so 'F' on one item clashes with 'f' on another.
    void Take(const std::string& text, char letter) {
        SCOPED_TRACE(m_window + ": \"" + text + "\"");
        // A fatal failure leaves only this function, so the caller's loop goes on with the next
        // item and one run reports them all.
        ASSERT_NE(letter, 0) << "no mnemonic";
        EXPECT_TRUE(HasLetter(text, letter)) << "letter " << letter << " is not in the text";
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        // On a clash emplace keeps the entry that is there, so it->second below is the text that
        // took the letter first.
        const auto [it, fresh] = m_taken.emplace(key, text);
        EXPECT_TRUE(fresh) << "letter " << letter << " also chooses \"" << it->second << "\"";
    }

private:
    std::string m_window;
    std::map<char, std::string> m_taken;
};

bool HasControl(const DialogTemplate& dialog, int id) {
    for (const auto& control : dialog.controls)
        if (control.id == id)
            return true;
    return false;
}

// One Letters object spans the controls of a dialog and the titles of its menu bar, because both
// are chosen in the same window. Each popup gets a fresh one, so two popups may use the same
// letter.
TEST(KeyboardResources, MnemonicsAreUniqueInEachWindowAndMenu) {
    for (int id :
         {kAboutBoxTemplate, kMainFormTemplate, kNewParameterTemplate, kParameterEditTemplate}) {
        const DialogTemplate* dialog = FindDialogTemplate(id);
        ASSERT_NE(dialog, nullptr);
        Letters window("dialog " + std::to_string(id));
        for (const auto& control : dialog->controls)
            if (TakesMnemonic(control.kind))
                window.Take(control.text, control.mnemonic);
        // A menuId of 0 stands for a dialog without a menu and is not looked up.
        const MenuTemplate* menu = dialog->menuId ? FindMenu(dialog->menuId) : nullptr;
        if (!menu)
            continue;
        for (const MenuPopup& popup : menu->popups) {
            window.Take(popup.text, popup.mnemonic);
            Letters items("menu " + popup.text);
            for (const MenuItem& item : popup.items)
                if (!item.text.empty())
                    items.Take(item.text, item.mnemonic);
        }
    }
}

// Menu shortcuts and accelerators go into one map keyed by the key name. A key listed twice fails,
// even if both entries issue the same command.
TEST(KeyboardResources, EveryKeyOfAWindowIssuesOneCommand) {
    const DialogTemplate* main = FindDialogTemplate(kMainFormTemplate);
    const DialogKeys* keys = FindDialogKeys(kMainFormTemplate);
    ASSERT_NE(keys, nullptr);
    std::map<std::string, int> windowKeys;
    auto take = [&windowKeys](const std::string& key, int command) {
        const auto [it, fresh] = windowKeys.emplace(key, command);
        EXPECT_TRUE(fresh) << key << " issues both " << it->second << " and " << command;
    };
    for (const MenuPopup& popup : FindMenu(main->menuId)->popups)
        for (const MenuItem& item : popup.items)
            for (const std::string& key : item.shortcuts)
                take(key, item.command);
    for (const Accelerator& accelerator : keys->accelerators)
        take(accelerator.key, accelerator.command);
    // The keys the window and every dialog keep for themselves.
    for (const char* own : {"F1", "Return", "Enter", "Escape", "Tab", "Space"})
        EXPECT_EQ(windowKeys.count(own), 0u) << own;

    // Keyed by control and key together: two controls may give the same key different commands,
    // but a pair may occur only once.
    std::map<std::pair<int, std::string>, int> controlKeys;
    for (const ControlKey& key : keys->controlKeys) {
        EXPECT_TRUE(HasControl(*main, key.control)) << key.control;
        EXPECT_TRUE(controlKeys.emplace(std::pair(key.control, key.key), key.command).second)
            << key.control << " " << key.key;
    }
    for (const ControlMenu& menu : keys->controlMenus) {
        EXPECT_TRUE(HasControl(*main, menu.control)) << menu.control;
        // Letters need to differ only within the menu of one control, so each menu starts afresh.
        Letters items("menu of " + std::to_string(menu.control));
        for (const MenuItem& item : menu.items)
            items.Take(item.text, item.mnemonic);
    }
    // For these dialogs the lookup has to give null, not an empty set of keys.
    for (int id :
         {kAboutBoxTemplate, kNewParameterTemplate, kParameterEditTemplate, kGoToLineTemplate})
        EXPECT_EQ(FindDialogKeys(id), nullptr) << id;
}

} // namespace
} // namespace quillet
