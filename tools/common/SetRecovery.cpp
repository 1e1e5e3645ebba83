/*
 * Runs RecoverRewrite over a tool's input files in the order given, turning each outcome into a
 * line on err, or silence when nothing was pending, and folding them into one yes or no.
 */
#include "SetRecovery.h"

#include "records/RewriteJournal.h"

namespace quillet {

bool FinishInterruptedRewrites(const char* program, std::initializer_list<std::string> paths,
                               std::ostream& err) {
    bool whole = true;
    for (const std::string& path : paths) {
        switch (RecoverRewrite(path)) {
        case RewriteRecovery::Finished:
            err << program << ": " << path
                << ": a rewrite that a stopped program left half done was finished\n";
            break;
        case RewriteRecovery::Failed:
            err << program << ": " << path
                << ": a rewrite that a stopped program left half done could not be finished\n";
            // A failure does not end the loop: the later paths still get their recovery and their
            // own line, and one failure is enough to make the result false.
            whole = false;
            break;
        case RewriteRecovery::Busy:
            err << program << ": " << path
                << ": a rewrite that a stopped program left half done could not be finished: "
                   "another program kept the file locked\n";
            whole = false;
            break;
        case RewriteRecovery::None:
            break;
        }
    }
    return whole;
}

} // namespace quillet
