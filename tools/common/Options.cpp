#include "Options.h"

#include "TableCells.h"

#include <getopt.h>

namespace quillet {

namespace {

// The codes getopt_long returns for long options without a letter, past every char.
constexpr int kLongOnly = 0x100;
constexpr int kHelp = 'h';
constexpr int kVersion = kLongOnly - 1;

// "--name" of "--name=value".
std::string LongName(const std::string& arg) {
    return arg.substr(0, arg.find('='));
}

} // namespace

OptionLine ReadOptions(const std::vector<std::string>& args, std::span<const KnownOption> options) {
    OptionLine line;
    // getopt_long reads a C argument vector; it may not write through it in the order
    // kept here ("-" first), but it takes non-const pointers.
    std::vector<std::string> held;
    held.reserve(args.size() + 1);
    held.emplace_back("program");
    held.insert(held.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : held)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(held.size());

    // "-": operands come back in their place, as code 1, whatever POSIXLY_CORRECT says;
    // ":": a missing value comes back as ':', and nothing is printed.
    std::string letters = "-:h";
    std::vector<option> table;
    for (std::size_t o = 0; o < options.size(); ++o) {
        const KnownOption& known = options[o];
        const int code = known.letter != 0 ? known.letter : kLongOnly + static_cast<int>(o);
        table.push_back(
            {known.name, known.takesValue ? required_argument : no_argument, nullptr, code});
        if (known.letter != 0) {
            letters += known.letter;
            if (known.takesValue)
                letters += ':';
        }
    }
    table.push_back({"help", no_argument, nullptr, kHelp});
    table.push_back({"version", no_argument, nullptr, kVersion});
    table.push_back({nullptr, 0, nullptr, 0});

    auto place = [&](int code) -> std::optional<std::size_t> {
        for (std::size_t o = 0; o < options.size(); ++o)
            if (code ==
                (options[o].letter != 0 ? options[o].letter : kLongOnly + static_cast<int>(o)))
                return o;
        return std::nullopt;
    };

    opterr = 0;
    optind = 0; // 0, not 1: glibc starts afresh, so that a second reading in one process works
    for (;;) {
        const int at = optind < 1 ? 1 : optind; // the argument being read
        int longIndex = -1;
        const int code = getopt_long(argc, argv.data(), letters.c_str(), table.data(), &longIndex);
        if (code == -1)
            break;
        const std::string arg = at < argc ? held[static_cast<std::size_t>(at)] : std::string();
        const bool isLong = arg.rfind("--", 0) == 0;
        if (code == 1) {
            line.operands.emplace_back(optarg);
            continue;
        }
        if (code == ':') {
            line.error = "option " + (isLong ? LongName(arg) : std::string("-") + char(optopt)) +
                         " needs a value";
            return line;
        }
        if (code == '?') {
            if (isLong && optopt != 0)
                line.error = "option " + LongName(arg) + " takes no value";
            else
                line.error =
                    "unknown option " + (isLong ? LongName(arg) : std::string("-") + char(optopt));
            return line;
        }
        // A long option by its whole name only: getopt_long also takes a prefix.
        if (longIndex >= 0 &&
            LongName(arg) != std::string("--") + table[static_cast<std::size_t>(longIndex)].name) {
            line.error = "unknown option " + LongName(arg);
            return line;
        }
        if (code == kHelp) {
            line.help = true;
            return line;
        }
        if (code == kVersion) {
            line.version = true;
            continue;
        }
        if (const std::optional<std::size_t> o = place(code))
            line.options.push_back({*o, optarg != nullptr ? std::string(optarg) : std::string()});
    }
    for (int a = optind; a < argc; ++a)
        line.operands.push_back(held[static_cast<std::size_t>(a)]);
    return line;
}

std::optional<int> AnswerCommonOptions(const char* program, const OptionLine& line,
                                       const std::string& usage, std::ostream& out,
                                       std::ostream& err) {
    if (line.help) {
        out << usage;
        return out.flush() ? 0 : kUsageError;
    }
    if (!line.error.empty()) {
        err << CommandLineError(program, line.error);
        return kUsageError;
    }
    if (line.version) {
        out << program << " " << QUILLET_VERSION << "\n";
        return out.flush() ? 0 : kUsageError;
    }
    return std::nullopt;
}

std::string StandardInputRefused(const char* operand) {
    return std::string(operand) +
           " cannot be the standard input: a set is read from its files (./- names a file "
           "called -)";
}

} // namespace quillet
