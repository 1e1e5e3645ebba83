#pragma once

#include "app/AppState.h"
#include "platform/Platform.h"

#include <string>

namespace quillet {

// Changing the selected parameter (template 130). The dialog edits the entry of the
// parameter table in place as the user types; OK writes it back into its own slot of
// the description file. Whatever OK does not write is dropped by the refresh that
// follows the dialog.
class ParameterEditDlg : public Dialog {
public:
    // slot is the parameter's slot, 0 to 99.
    ParameterEditDlg(Platform& platform, AppState& state, int slot);

    // The texts bound to the four edit fields.
    std::string nameText;
    std::string lowText;
    std::string upperText;
    std::string subrangesText;

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnYesNo();
    void OnRange();
    void OnNameChanged();
    void OnSubrangesChanged();
    void OnLowChanged();
    void OnUpperChanged();

private:
    void TakeTexts();
    void PutTexts();
    void ShowRangeControls(bool visible);
    ParameterRecord& Edited();

    AppState& m_state;
    int m_slot;
};

} // namespace quillet
