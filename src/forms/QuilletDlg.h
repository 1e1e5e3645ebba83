#pragma once

#include "app/AppState.h"
#include "platform/Platform.h"

#include <string>

namespace quillet {

// Entering a new parameter (template 129). Every change the user makes goes at once
// into the draft AppState::newParameter; OK stores the draft in the first free slot of
// the description file.
class QuilletDlg : public Dialog {
public:
    QuilletDlg(Platform& platform, AppState& state);

    // The texts bound to the four edit fields.
    std::string nameText;
    std::string subrangesText;
    std::string lowText;
    std::string upperText;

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

    AppState& m_state;
};

} // namespace quillet
