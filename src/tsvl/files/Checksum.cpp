#include "tsvl/files/Checksum.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace tsvl::utils {

namespace {

/// Eight bytes at a time, each step a bijection of the state: a change of any one word always changes the sum.
class Checksum {
public:
    void add(std::string_view bytes) {
        m_length += bytes.size();
        size_t at = 0;
        if (m_pending > 0) {
            const size_t taken = std::min(bytes.size(), 8 - m_pending);
            std::memcpy(m_word.data() + m_pending, bytes.data(), taken);
            m_pending += taken;
            at = taken;
            if (m_pending < 8)
                return;
            mix(m_word.data());
            m_pending = 0;
        }
        for (; at + 8 <= bytes.size(); at += 8)
            mix(bytes.data() + at);
        m_pending = bytes.size() - at;
        std::memcpy(m_word.data(), bytes.data() + at, m_pending);
    }
    [[nodiscard]] uint64_t sum() {
        if (m_pending > 0) {
            std::memset(m_word.data() + m_pending, 0, 8 - m_pending);
            mix(m_word.data());
            m_pending = 0;
        }
        uint64_t h = m_state ^ m_length;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h == 0 ? 1 : h;
    }

private:
    void mix(const char* bytes) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, 8);
        m_state = (m_state ^ word) * 0x9e3779b97f4a7c15ULL;
        m_state ^= m_state >> 29;
    }

    uint64_t m_state = 0x243f6a8885a308d3ULL;
    uint64_t m_length = 0;
    std::array<char, 8> m_word{};
    size_t m_pending = 0;
};

} // namespace

uint64_t checksumOf(std::string_view bytes) {
    Checksum checksum;
    checksum.add(bytes);
    return checksum.sum();
}

uint64_t checksumOfFile(int fd, uint64_t size) {
    // A buffer of whole words, left as it is allocated: every byte that is read is written first.
    const size_t chunk = size_t(std::min<uint64_t>(std::max<uint64_t>(size, 8), uint64_t(1) << 20) + 7) / 8 * 8;
    const std::unique_ptr<char[]> buffer(new char[chunk]);
    Checksum checksum;
    // Its size is known, so the end needs no read of its own; a file that is shorter than that has no such content.
    for (uint64_t offset = 0; offset < size;) {
        const ssize_t count = pread(fd, buffer.get(), size_t(std::min<uint64_t>(chunk, size - offset)), off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return 0;
        checksum.add({buffer.get(), size_t(count)});
        offset += uint64_t(count);
    }
    return checksum.sum();
}

} // namespace tsvl::utils
