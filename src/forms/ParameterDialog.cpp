/*
 * Carries each edit of the four fields straight into the record that the derived dialog supplies
 * through Record(). A handler takes all the texts, converts the one that changed, stores it and
 * puts the texts back. The constructor routes the notifications to these handlers; OnYesNo and
 * OnRange are virtual, so their routes reach the derived dialog.
 */
#include "ParameterDialog.h"

#include "Messages.h"
#include "ParameterFields.h"
#include "records/ValueCoding.h"

namespace quillet {

using namespace parameter_ids;

ParameterDialog::ParameterDialog(Platform& platform, int templateId)
    : Dialog(platform, templateId) {
    Route(kYesNo, Notification::Command, &ParameterDialog::OnYesNo);
    Route(kRange, Notification::Command, &ParameterDialog::OnRange);
    Route(kName, Notification::EditChanged, &ParameterDialog::OnNameChanged);
    Route(kSubranges, Notification::EditChanged, &ParameterDialog::OnSubrangesChanged);
    Route(kLow, Notification::EditChanged, &ParameterDialog::OnLowChanged);
    Route(kUpper, Notification::EditChanged, &ParameterDialog::OnUpperChanged);
}

void ParameterDialog::TakeTexts() {
    nameText = Text(kName);
    subrangesText = Text(kSubranges);
    lowText = Text(kLow);
    upperText = Text(kUpper);
}

void ParameterDialog::PutTexts() {
    SetText(kName, nameText);
    SetText(kSubranges, subrangesText);
    SetText(kLow, lowText);
    SetText(kUpper, upperText);
}

void ParameterDialog::ShowRangeControls(bool visible) {
    for (int id : kRangeControls)
        Show(id, visible);
}

void ParameterDialog::OnNameChanged() {
    // A refused rename returns before TakeTexts, so nameText and the record both keep the former
    // name.
    if (!MayRename())
        return;
    TakeTexts();
    CopyName(Record(), nameText);
    PutTexts();
}

void ParameterDialog::OnSubrangesChanged() {
    TakeTexts();
    const std::int32_t count = ParseTypedInteger(subrangesText);
    // A count of 50 is still accepted; 51 goes to the other branch, which does not assign
    // subrangeCount and blanks the text.
    if (count <= kMaxSubranges) {
        Record().subrangeCount = count;
    } else {
        // There are only 50 value symbols: such a count is refused, never stored.
        Message(messages::kTooManySubranges);
        subrangesText = " ";
    }
    PutTexts();
}

void ParameterDialog::OnLowChanged() {
    TakeTexts();
    // The boundary is parsed as an integer and only then widened to double, so no typed fraction
    // reaches the record.
    Record().lowBoundary = static_cast<double>(ParseTypedInteger(lowText));
    PutTexts();
}

void ParameterDialog::OnUpperChanged() {
    TakeTexts();
    Record().upperBoundary = static_cast<double>(ParseTypedInteger(upperText));
    PutTexts();
}

} // namespace quillet
