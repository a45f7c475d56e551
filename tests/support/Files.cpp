#include "support/Files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tsvl::test {

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "vigil-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create " + pattern);
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    remove_all(m_path, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::filesystem::path projectFile(const std::filesystem::path& relative) {
    return PROJECT_ROOT / relative;
}

} // namespace tsvl::test
