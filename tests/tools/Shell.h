#pragma once

// Running the tools from a test: through their command lines in this process, or
// their executables through the shell.

#include "export/CommandLine.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace quillet::test {

// What a command line of a tool gave: its exit status and what it wrote.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The export's command line, run in this process.
inline Outcome Export(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

// Runs a shell command; returns its exit status and what it wrote on standard output.
inline std::pair<int, std::string> Shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, output};
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A word for the shell that stands for text as it is.
inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace quillet::test
