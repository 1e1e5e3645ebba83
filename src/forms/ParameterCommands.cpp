// The parameter side of the main form: picking a parameter and a value, deleting one
// parameter or all of them, and the two parameter dialogs.

#include "HistorySteps.h"
#include "Messages.h"
#include "ParameterEditDlg.h"
#include "QuilletDlg.h"
#include "VormexDlg.h"
#include "records/ParameterRecord.h"
#include "records/ParameterValues.h"
#include "records/ValueCoding.h"

#include <string>

namespace quillet {

namespace {

// The slot of the selected parameter, or -1 when no used slot is selected: nothing
// picked since start-up or the last Delete, or a slot freed since it was picked.
int SelectedSlot(const AppState& state) {
    const std::int32_t slot = state.selectedParameter;
    if (slot < 0 || slot >= kParameterSlots)
        return -1;
    if (IsFreeSlot(state.parameters[static_cast<std::size_t>(slot)]))
        return -1;
    return slot;
}

// The name of the parameter in slot as the list shows it or, for a slot the list shows
// free, as the description file holds it now.
std::string ChangedParameterName(const AppState& state, int slot) {
    if (slot < 0 || slot >= kParameterSlots)
        return {};
    const ParameterRecord& listed = state.parameters[static_cast<std::size_t>(slot)];
    if (!IsFreeSlot(listed))
        return NameText(listed);
    ParameterTable now;
    if (!LoadParameterTable(state.dscPath, now))
        return {};
    return NameText(now[static_cast<std::size_t>(slot)]);
}

} // namespace

void VormexDlg::OnParameterPicked() {
    ListReset(ids::kValueList);
    m_state.selectedValue = UNSET;

    const int position = ListSelection(ids::kNameList);
    // The entry's first two characters are its slot; its position in the list is not,
    // since free slots have no entry.
    const int slot = position < 0 ? -1 : LabelIndex(ListText(ids::kNameList, position));
    if (slot < 0) {
        m_state.selectedParameter = UNSET;
        return;
    }
    m_state.selectedParameter = slot;

    const ParameterRecord& parameter = m_state.parameters[static_cast<std::size_t>(slot)];
    for (const std::string& entry : ValueListEntries(parameter, ValueList::Picked))
        ListAdd(ids::kValueList, entry);

    // The description being composed shows its assessment word once, after its codes;
    // only in training, the one mode that stores it.
    const Assessment chosen =
        m_state.trainingMode == 1 ? AssessmentOf(m_state.assessmentChoice) : Assessment::Missing;
    const char* word = AssessmentListingWord(chosen);
    if (chosen != Assessment::Missing && ListFindPrefix(ids::kDescriptionList, -1, word) < 0)
        ListAdd(ids::kDescriptionList, word);
}

void VormexDlg::OnValuePicked() {
    const int position = ListSelection(ids::kValueList);
    m_state.selectedValue = position < 0 ? UNSET : position;
}

void VormexDlg::OnDeleteParameter() {
    if (m_state.expPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    const int slot = SelectedSlot(m_state);
    if (slot < 0) {
        Message(messages::kNoParameterName);
        return;
    }
    ParameterRecord& parameter = m_state.parameters[static_cast<std::size_t>(slot)];
    const std::string question =
        messages::kDeleteParameterBefore + NameText(parameter) + messages::kDeleteParameterAfter;
    if (Message(question, Buttons::OkCancel) != Answer::Ok)
        return;

    // The table keeps the parameter until its slot is free on disk too. Another program
    // may have changed the slot since the list was read: then nothing is freed.
    ParameterRecord freed = parameter;
    ClearParameterSlot(freed);
    const IoResult status = steps::Run(
        GetPlatform(), m_state.history, steps::kDeleteParameter, [&](ChangeSink& changes) {
            return WriteParameterSlot(changes, m_state.dscPath, slot, freed, &parameter);
        });
    if (status == IoStatus::Changed) {
        Message(messages::ParameterChanged(NameText(parameter)));
        m_state.selectedParameter = UNSET;
        CloseDescriptionAndRefresh();
        return;
    }
    if (status != IoStatus::Ok) {
        Message(messages::NotWritten(status, m_state.dscPath));
        return;
    }
    parameter = freed;
    m_state.selectedParameter = UNSET;
    CloseDescriptionAndRefresh();
}

void VormexDlg::OnDeleteAllParameters() {
    if (m_state.expPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    if (Message(messages::kDeleteAllParameters, Buttons::OkCancel) != Answer::Ok)
        return;
    // Only the parameters the list shows are deleted: a file another program changed
    // since is left as it is.
    int changedSlot = -1;
    const IoResult status = steps::Run(
        GetPlatform(), m_state.history, steps::kDeleteAllParameters, [&](ChangeSink& changes) {
            return CreateEmptyDescriptionFile(changes, m_state.dscPath, &m_state.parameters,
                                              &changedSlot);
        });
    if (status == IoStatus::Changed)
        Message(messages::ParameterChanged(ChangedParameterName(m_state, changedSlot)));
    else if (status != IoStatus::Ok)
        Message(messages::NotWritten(status, m_state.dscPath));
    // Show what the file holds now, whether or not it could be rewritten.
    CloseDescriptionAndRefresh();
}

void VormexDlg::OnAdd() {
    if (m_state.expPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    QuilletDlg dialog(GetPlatform(), m_state);
    dialog.DoModal();
    CloseDescriptionAndRefresh();
}

void VormexDlg::OnEdit() {
    const int slot = SelectedSlot(m_state);
    if (slot < 0) {
        Message(messages::kNoParameterToEdit);
        return;
    }
    ParameterEditDlg dialog(GetPlatform(), m_state, slot);
    dialog.DoModal();
    CloseDescriptionAndRefresh();
}

} // namespace quillet
