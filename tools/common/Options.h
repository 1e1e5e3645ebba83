#pragma once

// How the companion tools read their command lines: one reader, on getopt_long, with
// the conventions of the GNU tools. Options and operands may come in any order until
// "--", which makes every later argument an operand. A long option is given by its whole
// name (no abbreviations, so that a new option never changes what an old command line
// means), its value as the next argument or after "="; a short option's value follows
// it or is the next argument, and short options without values may be bundled ("-nh").
// "-" is an operand: the standard stream, where a tool takes one. Every tool takes
// -h/--help and --version, and ends with status 2 on a usage error.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// The exit status of a command line a tool cannot run.
inline constexpr int kUsageError = 2;

// One option of a tool.
struct KnownOption {
    const char* name;        // the long name, without "--"
    char letter = 0;         // the short name; 0 for none
    bool takesValue = false; // a value follows the option
};

// A command line as the reader found it.
struct OptionLine {
    struct Given {
        std::size_t option; // its place in the tool's options
        std::string value;  // empty for an option without a value
    };
    std::vector<Given> options; // in the order given
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;
    std::string error; // not empty when the command line is wrong
};

// Reads the arguments that follow the program's name. It stops at the first error, and at
// --help.
OptionLine ReadOptions(const std::vector<std::string>& args, std::span<const KnownOption> options);

// Answers what every tool answers alike: --help with usage on out (status 0), --version
// with the program's name and version (0), and a wrong command line with what is wrong
// and where to look on err (kUsageError). nullopt when the line asks for none of these,
// and the tool goes on.
std::optional<int> AnswerCommonOptions(const char* program, const OptionLine& line,
                                       const std::string& usage, std::ostream& out,
                                       std::ostream& err);

// One of two options that exclude each other ("--training and --recognition"): taken
// holds the one asked for, and error says so when the other came before.
template <class T>
void TakeOneOf(std::optional<T>& taken, T asked, const char* both, std::string& error) {
    if (taken && *taken != asked)
        error = std::string(both) + " exclude each other";
    taken = asked;
}

// The report of an operand that names the standard input where a tool needs a file: the
// set's files are read where they are stored, under their lock.
std::string StandardInputRefused(const char* operand);

} // namespace quillet
