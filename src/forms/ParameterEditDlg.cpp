#include "ParameterEditDlg.h"

#include "Messages.h"
#include "ParameterFields.h"
#include "records/ParameterRecord.h"
#include "records/ValueCoding.h"
#include "resources/Resources.h"

namespace quillet {

using namespace parameter_ids;

namespace {

// Picked values of these parameters belong to a description being composed; renaming
// one of them asks first.
constexpr int kWatchedPickCells = 20;

constexpr const char* kUndefined = "Undefined";

std::string BoundaryText(double boundary) {
    return boundary == static_cast<double>(UNSET) ? kUndefined : FormatNumber(boundary);
}

} // namespace

ParameterEditDlg::ParameterEditDlg(Platform& platform, AppState& state, int slot)
    : ParameterDialog(platform, kParameterEditTemplate), m_state(state), m_slot(slot) {}

ParameterRecord& ParameterEditDlg::Record() {
    return m_state.parameters[static_cast<std::size_t>(m_slot)];
}

void ParameterEditDlg::OnInitDialog() {
    LimitText(kName, kMaxNameLength);
    const ParameterRecord& record = Record();
    // A name read from a file that this program did not write may lack its terminator.
    nameText = NameText(record).substr(0, kMaxNameLength);
    upperText = BoundaryText(record.upperBoundary);
    lowText = BoundaryText(record.lowBoundary);
    subrangesText = record.subrangeCount == UNSET
                        ? kUndefined
                        : FormatNumber(static_cast<double>(record.subrangeCount));
    if (record.yesNo == 1) {
        SetChecked(kYesNo, true);
        ShowRangeControls(false);
    } else {
        SetChecked(kRange, true);
    }
    PutTexts();
}

void ParameterEditDlg::OnYesNo() {
    ShowRangeControls(false);
    ParameterRecord& record = Record();
    record.lowBoundary = UNSET;
    record.upperBoundary = UNSET;
    record.yesNo = 1;
    record.subrangeCount = UNSET;
}

void ParameterEditDlg::OnRange() {
    ShowRangeControls(true);
    Record().yesNo = UNSET;
}

bool ParameterEditDlg::MayRename() {
    for (int k = 0; k < kWatchedPickCells; ++k) {
        if (!HasPickedValue(m_state.pickTable[static_cast<std::size_t>(k)]))
            continue;
        if (Message(messages::kRenameQuestion, Buttons::OkCancel) != Answer::Ok)
            return false;
    }
    return true;
}

void ParameterEditDlg::OnOK() {
    const ParameterRecord& record = Record();
    // A record that is neither a Yes/No parameter nor has a count is not written: the
    // refresh after the dialog then shows the stored parameter unchanged.
    if (record.subrangeCount != UNSET || record.yesNo == 1) {
        if (const IoStatus status = WriteParameterSlot(m_state.dscPath, m_slot, record);
            status != IoStatus::Ok) {
            Message(messages::NotWritten(status, m_state.dscPath));
            return;
        }
    }
    EndDialog(kIdOk);
}

} // namespace quillet
