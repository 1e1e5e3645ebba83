#include "ParameterEditDlg.h"

#include "HistorySteps.h"
#include "Messages.h"
#include "ParameterFields.h"
#include "ParameterUse.h"
#include "records/ParameterRecord.h"
#include "records/PlainNumber.h"
#include "records/ValueCoding.h"
#include "resources/Resources.h"

#include <optional>

namespace quillet {

using namespace parameter_ids;

namespace {

// Picked values of these parameters belong to a description being composed; renaming
// one of them asks first.
constexpr int kWatchedPickCells = 20;

constexpr const char* kUndefined = "Undefined";

// A stored boundary as a text that reads back as the same double: OK without a
// change stores the same bytes.
std::string BoundaryText(double boundary) {
    return boundary == static_cast<double>(UNSET) ? kUndefined : ExactNumberText(boundary);
}

} // namespace

ParameterEditDlg::ParameterEditDlg(Platform& platform, AppState& state, int slot)
    : ParameterDialog(platform, kParameterEditTemplate), m_state(state), m_slot(slot),
      m_stored(state.parameters[static_cast<std::size_t>(slot)]) {}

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
    subrangesText = CountText(record.subrangeCount);
    if (record.yesNo == 1) {
        SetChecked(kYesNo, true);
        ShowRangeControls(false);
    } else {
        SetChecked(kRange, true);
    }
    PutTexts();
}

// Clears the boundaries and the count in the record, which OnOK then accepts on yesNo alone.
void ParameterEditDlg::OnYesNo() {
    ShowRangeControls(false);
    ParameterRecord& record = Record();
    record.lowBoundary = UNSET;
    record.upperBoundary = UNSET;
    record.yesNo = 1;
    record.subrangeCount = UNSET;
}

// Does not bring back what OnYesNo cleared: after Yes/No and then Range the count stays UNSET
// until one is typed, and OnOK writes nothing while it is.
void ParameterEditDlg::OnRange() {
    ShowRangeControls(true);
    Record().yesNo = UNSET;
}

std::string ParameterEditDlg::UnsetText() const {
    return kUndefined;
}

std::string ParameterEditDlg::CountText(std::int32_t count) const {
    return count == UNSET ? kUndefined : FormatNumber(static_cast<double>(count));
}

// OnNameChanged calls this before it takes a typed name. Each watched cell with a picked value
// asks, and the first refusal ends the loop; with no picked value the name may change without a
// question.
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
    if (!NameAccepted() || !RangeAccepted())
        return;
    const ParameterRecord& record = Record();
    // Yes/No? or Range? is always checked here, so the record is one or the other; one
    // that is neither would not be written, and the refresh after the dialog would show
    // the stored parameter unchanged.
    if (record.subrangeCount != UNSET || record.yesNo == 1) {
        if (!MayChangeStoredValues())
            return;
        // Another program may have changed or deleted the parameter since the list was
        // read: then the dialog writes nothing and ends, and the list is read again.
        const IoResult status = steps::Run(
            GetPlatform(), m_state.history, steps::kEditParameter, [&](ChangeSink& changes) {
                return WriteParameterSlot(changes, m_state.dscPath, m_slot, record, &m_stored);
            });
        if (status == IoStatus::Changed) {
            Message(messages::ParameterChanged(NameText(m_stored)));
            EndDialog(kIdCancel);
            return;
        }
        if (status != IoStatus::Ok) {
            Message(messages::NotWritten(status, m_state.dscPath));
            return;
        }
    }
    EndDialog(kIdOk);
}

bool ParameterEditDlg::MayChangeStoredValues() {
    const ParameterRecord& record = Record();
    // When no value changes, neither set file is read and no question is asked.
    if (!parameter_use::ChangesAnyValue(m_stored, record))
        return true;
    int affected = 0;
    for (const std::string* path : {&m_state.trnPath, &m_state.expPath}) {
        const std::optional<int> count = parameter_use::CountChangedDescriptions(
            m_state.experimentStream, *path, m_slot, m_stored, record);
        // No count means the effect on that file is unknown, so OK is refused instead of taking it
        // as zero.
        if (!count) {
            Message(messages::CannotRead(*path));
            return false;
        }
        affected += *count;
    }
    // The user is asked once for both files together: 2 affected descriptions in one and 3 in the
    // other give a question about 5.
    return affected == 0 ||
           Message(messages::ChangeUsedParameter(affected), Buttons::OkCancel) == Answer::Ok;
}

} // namespace quillet
