// Replays inputs through a fuzz target without the fuzzer: each argument is a file, or
// a folder whose files (names not starting with a dot) are replayed in name order.
// A broken rule or a crash ends the run the way it ends a fuzzing run.

#include "support/RecordFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        if (fs::is_directory(path)) {
            std::vector<fs::path> files;
            for (const auto& item : fs::directory_iterator(path))
                if (item.is_regular_file() && item.path().filename().string()[0] != '.')
                    files.push_back(item.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::cerr << "no such input: " << path.string() << '\n';
            return 1;
        }
    }
    for (const fs::path& input : inputs) {
        const std::string bytes = quillet::test::FileBytes(input);
        std::cout << "replaying " << input.string() << std::endl;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cout << "replayed " << inputs.size() << " inputs\n";
    return 0;
}
