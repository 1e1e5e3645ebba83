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
    : Dialog(platform, kParameterEditTemplate), m_state(state), m_slot(slot) {
    Route(kYesNo, Notification::Command, &ParameterEditDlg::OnYesNo);
    Route(kRange, Notification::Command, &ParameterEditDlg::OnRange);
    Route(kName, Notification::EditChanged, &ParameterEditDlg::OnNameChanged);
    Route(kSubranges, Notification::EditChanged, &ParameterEditDlg::OnSubrangesChanged);
    Route(kLow, Notification::EditChanged, &ParameterEditDlg::OnLowChanged);
    Route(kUpper, Notification::EditChanged, &ParameterEditDlg::OnUpperChanged);
}

ParameterRecord& ParameterEditDlg::Edited() {
    return m_state.parameters[static_cast<std::size_t>(m_slot)];
}

void ParameterEditDlg::TakeTexts() {
    nameText = Text(kName);
    subrangesText = Text(kSubranges);
    lowText = Text(kLow);
    upperText = Text(kUpper);
}

void ParameterEditDlg::PutTexts() {
    SetText(kName, nameText);
    SetText(kSubranges, subrangesText);
    SetText(kLow, lowText);
    SetText(kUpper, upperText);
}

void ParameterEditDlg::ShowRangeControls(bool visible) {
    for (int id : kRangeControls)
        Show(id, visible);
}

void ParameterEditDlg::OnInitDialog() {
    LimitText(kName, kMaxNameLength);
    const ParameterRecord& record = Edited();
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
    ParameterRecord& record = Edited();
    record.lowBoundary = UNSET;
    record.upperBoundary = UNSET;
    record.yesNo = 1;
    record.subrangeCount = UNSET;
}

void ParameterEditDlg::OnRange() {
    ShowRangeControls(true);
    Edited().yesNo = UNSET;
}

void ParameterEditDlg::OnNameChanged() {
    for (int k = 0; k < kWatchedPickCells; ++k) {
        if (!HasPickedValue(m_state.pickTable[static_cast<std::size_t>(k)]))
            continue;
        if (Message(messages::kRenameQuestion, Buttons::OkCancel) != Answer::Ok)
            return;
    }
    TakeTexts();
    CopyName(Edited(), nameText);
    PutTexts();
}

void ParameterEditDlg::OnSubrangesChanged() {
    TakeTexts();
    const std::int32_t count = ParseTypedInteger(subrangesText);
    if (count <= kMaxSubranges) {
        Edited().subrangeCount = count;
    } else {
        // There are only 50 value symbols: such a count is refused, never stored.
        Message(messages::kTooManySubranges);
        subrangesText = " ";
    }
    PutTexts();
}

void ParameterEditDlg::OnLowChanged() {
    TakeTexts();
    Edited().lowBoundary = static_cast<double>(ParseTypedInteger(lowText));
    PutTexts();
}

void ParameterEditDlg::OnUpperChanged() {
    TakeTexts();
    Edited().upperBoundary = static_cast<double>(ParseTypedInteger(upperText));
    PutTexts();
}

void ParameterEditDlg::OnOK() {
    const ParameterRecord& record = Edited();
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

void ParameterEditDlg::OnCancel() {
    EndDialog(kIdCancel);
}

} // namespace quillet
