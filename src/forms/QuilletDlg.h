#pragma once

#include "ParameterDialog.h"
#include "app/AppState.h"

namespace quillet {

// Entering a new parameter (template 129). Every change the user makes goes at once
// into the draft AppState::newParameter; OK stores the draft in the first free slot of
// the description file.
class QuilletDlg : public ParameterDialog {
public:
    QuilletDlg(Platform& platform, AppState& state);

    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnYesNo() override;
    void OnRange() override;
    ParameterRecord& Record() override { return m_state.newParameter; }

    AppState& m_state;
};

} // namespace quillet
