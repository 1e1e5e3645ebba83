#pragma once

#include "platform/Platform.h"
#include "records/ParameterRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

// What the two parameter dialogs (entering a new parameter, changing one) share: the
// name, the subrange count and the two boundaries as the user types them, and the
// range controls shown or hidden. Every change the user makes goes at once into the
// record the dialog works on (Record()); the derived dialog says which record that is,
// what Yes/No and Range do to it, and what OK stores. Cancel ends the dialog.
class ParameterDialog : public Dialog {
public:
    // The texts bound to the four edit fields.
    std::string nameText;
    std::string subrangesText;
    std::string lowText;
    std::string upperText;

    void OnNameChanged();
    void OnSubrangesChanged();
    void OnLowChanged();
    void OnUpperChanged();

protected:
    ParameterDialog(Platform& platform, int templateId);

    // The record that the fields change.
    virtual ParameterRecord& Record() = 0;
    // The user chose Yes/No or Range.
    virtual void OnYesNo() = 0;
    virtual void OnRange() = 0;
    // Whether a typed name may go into the record; asked before each change of it.
    virtual bool MayRename() { return true; }
    // The text a number field shows for a count or boundary that is not set; it reads
    // back as not set. Empty where the dialog shows none.
    virtual std::string UnsetText() const { return {}; }
    // What the subranges field shows for a count.
    virtual std::string CountText(std::int32_t count) const;

    void TakeTexts();
    void PutTexts();
    void ShowRangeControls(bool visible);

    // Checks at OK, in the order of the fields. Each tells the user what is wrong,
    // selects the field and returns false; the dialog then stays open.
    // A name that can be stored: typed, and not beginning with a blank.
    bool NameAccepted();
    // When Range? is checked: a count of 1 to 50 and two numbers, the low one below the
    // upper one, which then go into the record; nothing to check otherwise.
    bool RangeAccepted();

private:
    // A boundary as typed: the number, UNSET for the dialog's unset text, or empty.
    std::optional<double> ReadBoundary(const std::string& text) const;
    void Refuse(int id, const char* message);
};

} // namespace quillet
