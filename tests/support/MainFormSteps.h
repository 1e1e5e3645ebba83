#pragma once

// Steps a user takes on the main form, carried out on the headless platform: the
// suites that drive the form through its controls share them.

#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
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
    const HeadlessControl& listing = platform.Control(form, ids::kListing);
    const int last = listing.lines ? listing.lines->Count() - 1 : 0;
    platform.Focus(ids::kListing);
    platform.CaretAt(ids::kListing, {std::min(line, last), 0});
    platform.Click(ids::kSelectLine);
}

} // namespace quillet::test
