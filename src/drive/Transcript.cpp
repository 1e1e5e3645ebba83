/*
 * Turns the platform's recorded events into transcript text. Transcript walks the events in their
 * recorded order and TranscriptLine formats each one, reading only the fields that belong to its
 * kind. The escaping function also serves the state dumps.
 */
#include "drive/Transcript.h"

namespace quillet {

namespace {

// Results other than OK and Cancel appear as their number.
std::string ResultText(int result) {
    if (result == kIdOk)
        return "OK";
    if (result == kIdCancel)
        return "Cancel";
    return std::to_string(result);
}

} // namespace

// The backslash is escaped too, so a real line feed (\n) stays distinct from a backslash followed
// by the letter n (\\n). SplitWords decodes these same escapes inside a quoted word. The reserved
// size is only a start, as each escaped character takes two.
std::string EscapeTranscriptText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string TranscriptLine(const HeadlessEvent& event) {
    using Kind = HeadlessEvent::Kind;
    switch (event.kind) {
    case Kind::DialogOpened:
        return "dialog " + std::to_string(event.id) + " opened";
    case Kind::DialogClosed:
        return "dialog " + std::to_string(event.id) + " closed " + ResultText(event.result);
    case Kind::MenuItemChanged:
        // A hidden item shows only its id; its text and enabled state are not read.
        if (!event.shown)
            return "menu " + std::to_string(event.id) + " hidden";
        return "menu " + std::to_string(event.id) + ": " + EscapeTranscriptText(event.text) +
               (event.enabled ? "" : " (disabled)");
    case Kind::Message: {
        std::string line = "message: " + EscapeTranscriptText(event.text);
        // With OK as the only button, the answer is left out.
        if (event.buttons == Buttons::Ok)
            return line + " [OK]";
        return line + " [OK Cancel] -> " + (event.answer == Answer::Ok ? "OK" : "Cancel");
    }
    case Kind::FileDialog:
        return std::string("file dialog: ") + (event.fileDialog.save ? "save" : "open") + " \"" +
               event.fileDialog.title + "\" -> " +
               (event.choice.confirmed ? event.choice.path : std::string("cancel"));
    case Kind::Help:
        return "help: " + event.text;
    case Kind::SummaryOpened:
        return "summary opened";
    case Kind::SummaryClosed:
        return "summary closed";
    }
    // Reached only for a kind without a case above; the event then gives an empty line.
    return {};
}

// Each call starts again from the first event, so a later result repeats the earlier lines.
std::vector<std::string> Transcript(const HeadlessPlatform& platform) {
    std::vector<std::string> lines;
    lines.reserve(platform.Events().size());
    for (const HeadlessEvent& event : platform.Events())
        lines.push_back(TranscriptLine(event));
    return lines;
}

} // namespace quillet
