#pragma once

#include "platform/headless/HeadlessPlatform.h"

#include <string>
#include <vector>

namespace quillet {

// Writes text on one line of a transcript: tab, carriage return, line feed and
// backslash become \t, \r, \n and \\.
std::string EscapeTranscriptText(const std::string& text);

// The transcript line of an event:
//   dialog 129 opened / dialog 129 closed OK|Cancel|N
//   menu 32780: Undo Delete Line [(disabled)]
//   message: TEXT [OK] / message: TEXT [OK Cancel] -> OK|Cancel
//   file dialog: open|save "TITLE" -> PATH|cancel
//   help: FILE
//   summary opened / summary closed
std::string TranscriptLine(const HeadlessEvent& event);

// The transcript of everything the platform recorded so far, one line per event.
std::vector<std::string> Transcript(const HeadlessPlatform& platform);

} // namespace quillet
