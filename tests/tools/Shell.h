#pragma once

// Running the tools' executables from a test through the shell.

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace quillet::test {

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
