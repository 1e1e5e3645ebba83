#pragma once

// Steps a user takes on the main form, carried out on the headless platform: the
// suites that drive the form through its controls share them.

#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"

#include <string>

namespace quillet::test {

// Picks the parameter at position pos of the name list, then value v, then Value
// Selected.
inline void PickValue(HeadlessPlatform& platform, int pos, int v) {
    platform.Select(ids::kNameList, pos);
    platform.Select(ids::kValueList, v);
    platform.Click(ids::kValueSelected);
}

// Puts the caret at the start of listing line line of form (at the end of the listing
// when it has fewer lines) and clicks Select Line.
inline void SelectListingLine(HeadlessPlatform& platform, const Dialog& form, int line) {
    const std::string& text = platform.Control(form, ids::kListing).text;
    std::size_t pos = 0;
    for (int l = 0; l < line && pos != std::string::npos; ++l) {
        pos = text.find("\r\n", pos);
        if (pos != std::string::npos)
            pos += 2;
    }
    const int caret = static_cast<int>(pos == std::string::npos ? text.size() : pos);
    platform.Focus(ids::kListing);
    platform.Caret(ids::kListing, caret);
    platform.Click(ids::kSelectLine);
}

} // namespace quillet::test
