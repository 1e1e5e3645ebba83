#pragma once

// The set of ComposeFixture with one more parameter, Pressure (0..10 in 4) in slot 07,
// behind the free slots 03 to 06; and the parameter dialogs opened on their own.

#include "ComposeFixture.h"

#include "forms/ParameterEditDlg.h"
#include "forms/QuilletDlg.h"
#include "records/ValueCoding.h"

#include <optional>

namespace quillet::testing {

inline constexpr int kPressureSlot = 7;

inline ParameterRecord InSlot(ParameterRecord record, int k) {
    std::memcpy(record.label, ParameterLabels[k], 3);
    return record;
}

// Slot k of the description file at path, as stored.
inline ParameterRecord StoredSlot(const fs::path& path, int k) {
    const std::string bytes = FileBytes(path);
    ParameterRecord record;
    std::memset(&record, 0, sizeof record);
    const std::size_t at = static_cast<std::size_t>(k) * sizeof record;
    if (bytes.size() >= at + sizeof record)
        std::memcpy(&record, bytes.data() + at, sizeof record);
    return record;
}

// The slots whose 288 bytes differ between two images of a description file; a
// change of size counts as slot -1.
inline std::vector<int> ChangedSlots(const std::string& before, const std::string& after) {
    if (before.size() != after.size())
        return {-1};
    std::vector<int> changed;
    const std::size_t size = sizeof(ParameterRecord);
    for (std::size_t at = 0; at < before.size(); at += size)
        if (before.compare(at, size, after, at, size) != 0)
            changed.push_back(static_cast<int>(at / size));
    return changed;
}

class ParameterFixture : public ComposeFixture {
protected:
    void SetUp() override {
        ComposeFixture::SetUp();
        ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), kPressureSlot,
                                     InSlot(RangeParameter("Pressure", 0, 10, 4), kPressureSlot)),
                  IoStatus::Ok);
    }

    void TearDown() override {
        for (Dialog* dialog : {static_cast<Dialog*>(newDialog ? &*newDialog : nullptr),
                               static_cast<Dialog*>(editDialog ? &*editDialog : nullptr)})
            if (dialog != nullptr && platform.IsOpen(*dialog))
                platform.Close(*dialog);
        ComposeFixture::TearDown();
    }

    // The new-parameter dialog, open on the main form without a modal run. Each call
    // replaces the last.
    QuilletDlg& OpenNewDialog() {
        if (newDialog && platform.IsOpen(*newDialog))
            platform.Close(*newDialog);
        newDialog.emplace(platform, state);
        platform.Open(*newDialog);
        return *newDialog;
    }
    // The edit dialog on slot k, open without a modal run. Each call replaces the last.
    ParameterEditDlg& OpenEditDialog(int k) {
        if (editDialog && platform.IsOpen(*editDialog))
            platform.Close(*editDialog);
        state.selectedParameter = k;
        editDialog.emplace(platform, state, k);
        platform.Open(*editDialog);
        return *editDialog;
    }

    const HeadlessControl& Field(const Dialog& dialog, int id) const {
        return platform.Control(dialog, id);
    }
    // Whether the dialog has ended, and with which button.
    bool Ended(const Dialog& dialog) const { return platform.Window(dialog).ended; }
    int Result(const Dialog& dialog) const { return platform.Window(dialog).result; }

    std::optional<QuilletDlg> newDialog;
    std::optional<ParameterEditDlg> editDialog;
};

} // namespace quillet::testing
