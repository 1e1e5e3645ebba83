/*
 * Shows the caret's line number ready to be typed over, then at OK checks the text in two stages,
 * digits first and range second, each with its own message.
 */
#include "forms/GoToLineDlg.h"

#include "forms/Messages.h"
#include "resources/GoToLineIds.h"
#include "resources/Resources.h"

#include <string>

namespace quillet {

namespace {
// Enough digits for any line number.
constexpr int kMaxDigits = 10;
} // namespace

// At least one line is assumed, so the range 1 to m_lines is not empty even for an empty listing.
GoToLineDlg::GoToLineDlg(Platform& platform, int lines, int current)
    : Dialog(platform, kGoToLineTemplate), m_lines(lines < 1 ? 1 : lines), m_current(current) {}

void GoToLineDlg::OnInitDialog() {
    LimitText(go_to_line_ids::kLineField, kMaxDigits);
    SetText(go_to_line_ids::kLineField, std::to_string(m_current));
    // The number shown is selected, so what the user types replaces it.
    const int length = static_cast<int>(std::to_string(m_current).size());
    GetPlatform().EditSetSelection(*this, go_to_line_ids::kLineField, 0, length);
}

void GoToLineDlg::OnOK() {
    std::string text = Text(go_to_line_ids::kLineField);
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // An inner blank or a sign fails here: " 12 " passes as 12, "-5" is refused as no number.
    const bool digits = !text.empty() && text.size() <= static_cast<std::size_t>(kMaxDigits) &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        Message(messages::kLineNumberNeeded);
        return;
    }
    // Ten digits can exceed an int, as 9999999999 does, so the range is checked before narrowing.
    const long long number = std::stoll(text);
    if (number < 1 || number > m_lines) {
        Message(messages::NoSuchLine(m_lines));
        return;
    }
    line = static_cast<int>(number);
    EndDialog(kIdOk);
}

} // namespace quillet
