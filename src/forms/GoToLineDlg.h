#pragma once

#include "platform/Platform.h"

namespace quillet {

// Go to Line (template 131): asks for the number of a line of the listing, from 1 to
// the number of lines it has. OK with a number outside them, or with no number, says
// so and keeps the dialog open.
class GoToLineDlg : public Dialog {
public:
    // lines: how many lines the listing has; current: the caret's line, from 1.
    GoToLineDlg(Platform& platform, int lines, int current);

    void OnInitDialog() override;
    void OnOK() override;

    // The line chosen, from 1, once the dialog ended with OK.
    int line = 0;

private:
    int m_lines;
    int m_current;
};

} // namespace quillet
