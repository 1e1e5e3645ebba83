#include "QuilletDlg.h"

#include "HistorySteps.h"
#include "Messages.h"
#include "ParameterFields.h"
#include "records/ParameterRecord.h"
#include "records/ValueCoding.h"
#include "resources/Resources.h"

namespace quillet {

using namespace parameter_ids;

QuilletDlg::QuilletDlg(Platform& platform, AppState& state)
    : ParameterDialog(platform, kNewParameterTemplate), m_state(state) {}

void QuilletDlg::OnInitDialog() {
    LimitText(kName, kMaxNameLength);
    ShowRangeControls(false);
    // A fresh draft: a leading blank marks a name that was never typed, and a draft
    // stored with it would be refused.
    ParameterRecord& draft = m_state.newParameter;
    draft.name[0] = ' ';
    draft.yesNo = UNSET;
    draft.subrangeCount = UNSET;
    draft.lowBoundary = UNSET;
    draft.upperBoundary = UNSET;
}

void QuilletDlg::OnYesNo() {
    ShowRangeControls(false);
    m_state.newParameter.yesNo = 1;
}

void QuilletDlg::OnRange() {
    ShowRangeControls(true);
    // A range parameter is not a Yes/No parameter, whatever was clicked before.
    m_state.newParameter.yesNo = UNSET;
}

void QuilletDlg::OnOK() {
    if (m_state.expPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    if (!NameAccepted() || !RangeAccepted())
        return;
    const StoreResult result =
        steps::Run(GetPlatform(), m_state.history, steps::kAddParameter, [&](ChangeSink& changes) {
            return StoreNewParameter(changes, m_state.dscPath, m_state.newParameter);
        });
    switch (result.outcome) {
    case StoreResult::Outcome::Stored:
        EndDialog(kIdOk);
        return;
    case StoreResult::Outcome::NameBlank: // refused above already
        Message(messages::kNameBeginsWithBlank);
        return;
    case StoreResult::Outcome::NoFreeSlot:
        // Keep the dialog open so that nothing typed is lost without a word.
        Message(messages::kAllSlotsUsed);
        return;
    case StoreResult::Outcome::OpenFailed:
    case StoreResult::Outcome::WriteFailed:
        Message(messages::CannotWrite(m_state.dscPath));
        return;
    case StoreResult::Outcome::Busy:
        Message(messages::InUse(m_state.dscPath));
        return;
    }
}

} // namespace quillet
