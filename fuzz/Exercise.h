#pragma once

// Runs the program's forms on the headless platform over files that this program did
// not write, or over a user's script, and checks what must hold whatever the bytes:
// the lists stay within their bounds, a command that does not write a file leaves its
// bytes alone, and every record the program stores is well formed. Used by the fuzz
// targets and by the hostile-file tests.

#include <string>
#include <vector>

namespace quillet::exercise {

// What went wrong, one line per broken rule; empty when everything held.
using Findings = std::vector<std::string>;

// What an exercise got through, and what it found.
struct Outcome {
    Findings findings;
    int parametersPicked = 0; // name-list entries picked in the composing modes
    int valuesPicked = 0;     // value-list entries picked
    int linesOpened = 0;      // Select Line clicks that filled the description list
    int editsOpened = 0;      // parameter edit dialogs that opened
};

// A set in folder whose description file holds bytes (its experiment files hold a few
// good records): opened, listed in every mode, every parameter and every value picked,
// a description composed and completed, lines reopened, and in parameterization mode
// every parameter opened for editing, one added and one deleted.
Outcome DescriptionFile(const std::string& folder, const std::string& bytes);

// A set in folder whose recognition and training sets hold bytes (its description
// file is good): listed, several lines reopened, changed and completed, a parameter
// removed from a reopened line, a line deleted, all lines deleted.
Outcome ExperimentFile(const std::string& folder, const std::string& bytes);

// The lines of a script that may run inside folder: a line that chooses a file or
// changes the working directory is dropped when its path is absolute or climbs out
// ("/" or ".." anywhere in it).
std::vector<std::string> ConfinedScript(const std::string& text);

// Runs the confined script with folder as the working directory; the transcript is
// dropped. Returns the driver's exit status.
int Script(const std::string& folder, const std::string& text);

// Empties folder (it stays) and makes it the working directory.
void ClearFolder(const std::string& folder);

} // namespace quillet::exercise
