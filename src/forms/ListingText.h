#pragma once

#include <cstdint>
#include <string>

namespace quillet {

// The form's listing text with a count of its changes. A transfer to the controls
// that finds the text unchanged since the last one leaves the listing alone, so a
// listing of a million lines is not handed over again, nor compared, by every command
// that transfers the other texts.
class ListingText {
public:
    ListingText& operator=(std::string text) {
        m_text = std::move(text);
        ++m_revision;
        return *this;
    }
    // The text to change in place; counts as a change.
    std::string& Edit() {
        ++m_revision;
        return m_text;
    }
    void clear() { Edit().clear(); }

    operator const std::string&() const { return m_text; }
    std::uint64_t Revision() const { return m_revision; }

private:
    std::string m_text;
    std::uint64_t m_revision = 0;
};

} // namespace quillet
