#include "generator/support/RunFolders.h"

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace tsvl::test {

bool isTemporary(const std::filesystem::path& path) {
    const std::string name = path.filename();
    return name.starts_with('.') && name.find(".vigil-gen-") != std::string::npos && name.ends_with(".tmp");
}

Fingerprint withoutSeeds(Fingerprint entries) {
    for (auto& [path, what] : entries)
        if (path.ends_with("_fuzzing.testvectors") || path.ends_with("Fuzzing.vcd"))
            what = "random";
        else if (path.ends_with(".vcd") && what.starts_with("$date\n"))
            what.erase(0, what.find("$end"));
    return entries;
}

AnotherRunsLock::AnotherRunsLock(const std::filesystem::path& folder) : m_file(folder / ".vigil-gen.lock") {
    m_fd = open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (m_fd >= 0 && fcntl(m_fd, F_OFD_SETLK, &whole) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

void AnotherRunsLock::release() {
    if (m_fd < 0)
        return;
    std::error_code ignored;
    std::filesystem::remove(m_file, ignored);
    close(m_fd);
    m_fd = -1;
}

void waitForText(const std::filesystem::path& file, std::string_view text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (readFile(file).find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace tsvl::test
