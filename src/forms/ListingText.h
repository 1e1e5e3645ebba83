#pragma once

#include <cstddef>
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

    const std::string& Text() const { return m_text; }
    operator const std::string&() const { return m_text; }
    bool operator==(const std::string& other) const { return m_text == other; }
    std::size_t size() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    std::size_t find(const char* what, std::size_t from = 0) const {
        return m_text.find(what, from);
    }
    std::uint64_t Revision() const { return m_revision; }

private:
    std::string m_text;
    std::uint64_t m_revision = 0;
};

} // namespace quillet
