/*
 * Gives a test a folder that lasts as long as its TempFolder object, and reads, writes and cuts
 * files as plain bytes. Paths from PathOf are of use only while that object lives. The byte
 * helpers throw nothing of their own when a file cannot be opened: ReadBytes then returns no
 * bytes.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace quillet::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // buffer.
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempFolder() {
        // The overloads that take an error code do not throw for file system errors, which matters
        // in a destructor.
        std::error_code error;
        // Give back rights a test took away, so that everything can be removed.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }
    // A copy would remove the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string PathOf(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

using Bytes = std::vector<unsigned char>;

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    if (offset > bytes.size())
        return {};
    // The end is held to the data: offset 8 and size 5 on 10 bytes give the last 2.
    const std::size_t end = std::min(bytes.size(), offset + size);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace quillet::test
