// quillet-drive SCRIPT: runs the program's start-up, main form and dialogs without a
// display and carries out the user actions written in SCRIPT (a path, or - for the
// standard input), printing a transcript. quillet-drive --help prints its manual.

#include "drive/Driver.h"
#include "drive/Manual.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillet-drive SCRIPT   (a path, or - for the standard input)\n"
                     "       quillet-drive --help   (the manual)\n";
        return 2;
    }
    const std::string source = argv[1];
    if (source == "--help" || source == "-h") {
        std::cout << quillet::DriveManual();
        return std::cout.flush() ? 0 : 2;
    }
    std::string text;
    if (source == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream file(source, std::ios::binary);
        if (!file) {
            std::cerr << "error: cannot read the script " << source << '\n';
            return 1;
        }
        std::ostringstream buffer;
        buffer << file.rdbuf();
        text = buffer.str();
    }
    return quillet::RunScript(quillet::SplitLines(text), std::cout, std::cerr);
}
