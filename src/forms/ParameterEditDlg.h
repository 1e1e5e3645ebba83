#pragma once

#include "ParameterDialog.h"
#include "app/AppState.h"

namespace quillet {

// Changing the selected parameter (template 130). The dialog edits the entry of the
// parameter table in place as the user types; OK writes it back into its own slot of
// the description file. Whatever OK does not write is dropped by the refresh that
// follows the dialog.
class ParameterEditDlg : public ParameterDialog {
public:
    // slot is the parameter's slot, 0 to 99.
    ParameterEditDlg(Platform& platform, AppState& state, int slot);

    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnYesNo() override;
    void OnRange() override;
    ParameterRecord& Record() override;
    bool MayRename() override;
    std::string UnsetText() const override;
    std::string CountText(std::int32_t count) const override;

    // Whether the user agrees to a change that gives stored codes other values; false
    // also when a set file cannot be read to find out.
    bool MayChangeStoredValues();

    AppState& m_state;
    int m_slot;
    // The parameter as the description file held it when the dialog opened.
    ParameterRecord m_stored;
};

} // namespace quillet
