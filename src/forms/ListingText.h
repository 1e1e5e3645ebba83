#pragma once

#include "records/ListingLines.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quillet {

// The form's listing: the lines the listing control shows, with a count of the times
// they were given anew. A transfer to the controls that finds the count unchanged since
// the last one leaves the listing alone. The stored descriptions are never held as a
// text: the lines of an experiment file are read by the control when it shows them.
class ListingText {
public:
    // A text given whole, such as the one blank shown after a set was opened.
    ListingText& operator=(const std::string& text) {
        Show(std::make_shared<TextLines>(text));
        return *this;
    }
    void clear() { *this = std::string(); }
    // The stored descriptions of the experiment file at path, looked at now.
    ExperimentLines& ShowFile(const std::string& path) {
        auto file = std::make_shared<ExperimentLines>(path);
        ExperimentLines& lines = *file;
        Show(std::move(file));
        return lines;
    }

    const std::shared_ptr<ListingLines>& Lines() const { return m_lines; }
    std::uint64_t Revision() const { return m_revision; }

private:
    void Show(std::shared_ptr<ListingLines> lines) {
        m_lines = std::move(lines);
        ++m_revision;
    }

    std::shared_ptr<ListingLines> m_lines = std::make_shared<TextLines>();
    std::uint64_t m_revision = 0;
};

} // namespace quillet
