#pragma once

#include <initializer_list>
#include <ostream>
#include <string>

namespace quillet {

// Finishes, before a tool reads a set, every rewrite of the files at paths that a
// stopped program left half done in its journal (RecoverRewrite), with a line on err
// for each: "PROGRAM: PATH: ...". False when one could not be finished: the file may
// be torn, and the tool stops.
bool FinishInterruptedRewrites(const char* program, std::initializer_list<std::string> paths,
                               std::ostream& err);

} // namespace quillet
