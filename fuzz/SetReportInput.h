#pragma once

// How the set-report fuzz target reads its input, shared with the seeds that make
// inputs for it:
//   byte 0        the report's limit, 1 + (byte & 7); bit 3 set: the description
//                 file is the next kDescriptionFileSize bytes (or as many as there
//                 are), else kSetReportDescription
//   2 bytes       the training set's length in bytes, low byte first
//   the rest      the training set, then the recognition set

#include "records/ParameterRecord.h"
#include "support/RecordFiles.h"

#include <cstddef>
#include <string>

namespace quillet::exercise {

// Yes/No, four and fifty subranges in the first cells, three in a cell of the second
// group of sixteen.
inline std::string SetReportDescription() {
    std::string bytes = test::EmptyDescriptionBytes();
    const ParameterRecord used[] = {test::StoredParameter(0, "Heated", 1, UNSET, UNSET, UNSET),
                                    test::StoredParameter(1, "Size", UNSET, 4, 0, 100),
                                    test::StoredParameter(2, "Pressure", UNSET, 50, -25, 25),
                                    test::StoredParameter(17, "Colour", UNSET, 3, 0, 3)};
    for (const ParameterRecord& record : used) {
        const auto slot =
            static_cast<std::size_t>((record.label[0] - '0') * 10 + record.label[1] - '0');
        bytes.replace(slot * sizeof(ParameterRecord), sizeof(ParameterRecord),
                      test::BytesOf(record));
    }
    return bytes;
}

struct SetReportInput {
    std::size_t limit = 1;
    std::string dsc;
    std::string trn;
    std::string exp;

    explicit SetReportInput(const std::string& bytes) {
        std::size_t at = 0;
        const unsigned char flags = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[at++]);
        limit = 1 + (flags & 7u);
        if ((flags & 8u) != 0) {
            dsc = bytes.substr(at, kDescriptionFileSize);
            at += dsc.size();
        } else {
            dsc = SetReportDescription();
        }
        std::size_t training = 0;
        for (int b = 0; b < 2 && at < bytes.size(); ++b)
            training |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[at++]))
                        << (8 * b);
        trn = bytes.substr(at, training);
        exp = at + trn.size() < bytes.size() ? bytes.substr(at + trn.size()) : std::string();
    }

    // The input that reads back as this one.
    static std::string Bytes(std::size_t limit, const std::string& trn, const std::string& exp) {
        std::string bytes(1, static_cast<char>((limit - 1) & 7u));
        bytes += static_cast<char>(trn.size() & 0xFF);
        bytes += static_cast<char>((trn.size() >> 8) & 0xFF);
        return bytes + trn + exp;
    }
};

} // namespace quillet::exercise
