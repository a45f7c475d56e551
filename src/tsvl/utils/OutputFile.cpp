#include "tsvl/utils/OutputFile.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace tsvl::utils {

OutputFile::OutputFile(std::filesystem::path path) : m_path(std::move(path)) {
    std::error_code error;
    if (m_path.has_parent_path())
        create_directories(m_path.parent_path(), error);

    imbue(std::locale::classic());
    open(m_path, std::ios::binary);
    if (is_open())
        return;
    if (!error)
        error.assign(errno, std::generic_category());
    throw std::runtime_error("cannot open '" + m_path.string() + "' for writing: " + error.message());
}

void OutputFile::close() {
    if (!is_open())
        return;
    std::ofstream::close();
    if (fail())
        throw std::runtime_error("cannot write '" + m_path.string() + "' in full");
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
    OutputFile file(path);
    file << content;
    file.close();
}

} // namespace tsvl::utils
