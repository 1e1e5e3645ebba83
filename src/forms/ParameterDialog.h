#pragma once

#include "platform/Platform.h"
#include "records/ParameterRecord.h"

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

    void TakeTexts();
    void PutTexts();
    void ShowRangeControls(bool visible);
};

} // namespace quillet
