#pragma once

// What the three fuzz targets share: a private folder that every input works in, and
// the end of a run that broke a rule.

#include "Exercise.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace quillet::exercise {

// A folder of this process alone under the temporary folder, removed at exit. Every
// file an input makes lives in it.
inline const std::string& PrivateFolder() {
    // Never destroyed: the exit handler that removes the folder still needs its name.
    static const std::string* const folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillet-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("quillet fuzz: cannot make a private folder");
            std::abort();
        }
        return new std::string(pattern);
    }();
    static const bool removedAtExit = [] {
        return std::atexit([] {
                   std::error_code error;
                   std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
                   std::filesystem::remove_all(*folder, error);
               }) == 0;
    }();
    (void)removedAtExit;
    return *folder;
}

// A broken rule is a crash for the fuzzer, with the rule in its report.
inline void Report(const Findings& findings) {
    if (findings.empty())
        return;
    for (const std::string& finding : findings)
        std::fprintf(stderr, "quillet fuzz: %s\n", finding.c_str());
    std::abort();
}

} // namespace quillet::exercise
