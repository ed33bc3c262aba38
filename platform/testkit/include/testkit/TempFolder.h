// A folder of its own for each test, removed with everything in it afterwards; whole files
// written and read in one call.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and path_ is taken
        // only after it succeeds.
        std::string pattern = (std::filesystem::temp_directory_path() / "tresk-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a folder from " + pattern +
                                     ": check that the temporary folder is writable");
        path_ = pattern;
    }
    ~TempFolder() {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time.
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &Path() const { return path_; }
    // Only joins the names; nothing is created.
    std::string Path(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteContents(const std::string &path, const std::string &contents) {
    // The temporary stream closes at the end of the statement, so the contents are written out
    // before the function returns.
    std::ofstream(path, std::ios::binary) << contents;
}

inline std::string ReadContents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
