/*
 * Keeps four edit fields and a parameter record in step while the user types, and checks the
 * fields at OK. Each edit handler takes the texts from the controls, changes the record that
 * Record() returns, and puts the texts back. The derived dialog supplies that record and the two
 * choice handlers, and calls NameAccepted and RangeAccepted before it stores anything. Both checks
 * report through Refuse, which leaves the dialog open.
 */
#include "ParameterDialog.h"

#include "Messages.h"
#include "ParameterFields.h"
#include "records/PlainNumber.h"
#include "records/ValueCoding.h"

namespace quillet {

using namespace parameter_ids;

ParameterDialog::ParameterDialog(Platform& platform, int templateId)
    : Dialog(platform, templateId) {
    // The two choice handlers are virtual, so these pointers to base members reach the derived
    // dialog's overrides.
    Route(kYesNo, Notification::Command, &ParameterDialog::OnYesNo);
    Route(kRange, Notification::Command, &ParameterDialog::OnRange);
    Route(kName, Notification::EditChanged, &ParameterDialog::OnNameChanged);
    Route(kSubranges, Notification::EditChanged, &ParameterDialog::OnSubrangesChanged);
    Route(kLow, Notification::EditChanged, &ParameterDialog::OnLowChanged);
    Route(kUpper, Notification::EditChanged, &ParameterDialog::OnUpperChanged);
}

// Takes all four texts even when one field changed, because PutTexts writes all four and would
// otherwise put old text over the others.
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

std::string ParameterDialog::CountText(std::int32_t count) const {
    return count == UNSET ? UnsetText() : std::to_string(count);
}

std::optional<double> ParameterDialog::ReadBoundary(const std::string& text) const {
    // Where UnsetText() is empty, an empty field must not pass for a boundary left unset; it goes
    // on to the parser instead.
    if (!UnsetText().empty() && text == UnsetText())
        return static_cast<double>(UNSET);
    return ParseTypedNumber(text);
}

void ParameterDialog::OnNameChanged() {
    if (!MayRename())
        return;
    TakeTexts();
    CopyName(Record(), nameText);
    PutTexts();
}

void ParameterDialog::OnSubrangesChanged() {
    TakeTexts();
    const TypedCount count = ParseTypedCount(subrangesText);
    if (count.kind == TypedCount::Kind::Whole && count.value > kMaxSubranges) {
        // There are only 50 value symbols: such a count is refused, never stored. The
        // field goes back to the count the record keeps.
        Message(messages::kTooManySubranges);
        subrangesText = CountText(Record().subrangeCount);
    } else if (count.kind == TypedCount::Kind::Whole) {
        // A whole count below 1 is still stored while the user types; RangeAccepted refuses it at
        // OK.
        Record().subrangeCount = static_cast<std::int32_t>(count.value);
    } else {
        Record().subrangeCount = UNSET;
    }
    PutTexts();
}

void ParameterDialog::OnLowChanged() {
    TakeTexts();
    // Text that does not parse leaves UNSET in the record but stays in the field, since PutTexts
    // writes back what was just taken.
    Record().lowBoundary = ReadBoundary(lowText).value_or(UNSET);
    PutTexts();
}

void ParameterDialog::OnUpperChanged() {
    TakeTexts();
    Record().upperBoundary = ReadBoundary(upperText).value_or(UNSET);
    PutTexts();
}

void ParameterDialog::Refuse(int id, const char* message) {
    Message(message);
    // What the user types next replaces the field's text.
    std::string text = Text(id);
    int characters = 0;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes: "Größe" has 7 bytes but
    // gives 5.
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    GetPlatform().SetFocus(*this, id);
    GetPlatform().EditSetSelection(*this, id, 0, characters);
}

bool ParameterDialog::NameAccepted() {
    const std::string name = Text(kName);
    if (name.empty()) {
        Refuse(kName, messages::kNameNeeded);
        return false;
    }
    if (name[0] == ' ' || name[0] == '\t') {
        Refuse(kName, messages::kNameBeginsWithBlank);
        return false;
    }
    return true;
}

bool ParameterDialog::RangeAccepted() {
    if (!IsChecked(kRange))
        return true;
    TakeTexts();
    const TypedCount count = subrangesText == UnsetText() && !UnsetText().empty()
                                 ? TypedCount{}
                                 : ParseTypedCount(subrangesText);
    // The value is compared only once the kind is neither NotANumber nor Fraction. A count of 0 is
    // too few and 51 too many; 1 and 50 pass.
    const char* countProblem = nullptr;
    if (count.kind == TypedCount::Kind::NotANumber)
        countProblem = messages::kSubrangesNotANumber;
    else if (count.kind == TypedCount::Kind::Fraction)
        countProblem = messages::kSubrangesFraction;
    else if (count.value < 1)
        countProblem = messages::kTooFewSubranges;
    else if (count.value > kMaxSubranges)
        countProblem = messages::kTooManySubranges;
    if (countProblem != nullptr) {
        Refuse(kSubranges, countProblem);
        return false;
    }
    const std::optional<double> low = ReadBoundary(lowText);
    if (!low) {
        Refuse(kLow, messages::kLowNotANumber);
        return false;
    }
    const std::optional<double> upper = ReadBoundary(upperText);
    if (!upper) {
        Refuse(kUpper, messages::kUpperNotANumber);
        return false;
    }
    // The negated comparison refuses equal boundaries, such as 5 and 5, and also a NaN, for which
    // every less-than is false.
    if (!(*low < *upper)) {
        Refuse(kLow, messages::kLowNotBelowUpper);
        return false;
    }
    // The record is written only after every check has passed, so a refusal leaves it as the edit
    // handlers set it.
    ParameterRecord& record = Record();
    record.subrangeCount = static_cast<std::int32_t>(count.value);
    record.lowBoundary = *low;
    record.upperBoundary = *upper;
    return true;
}

} // namespace quillet
