#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

namespace tsvl::utils {

/// Writes all `count` bytes of `data` into `fd`, going on after a signal. Returns 0 or the errno of the failure; a
/// write that wrote nothing counts as a full disk.
[[nodiscard]] int writeWhole(int fd, const char* data, size_t count) noexcept;

/// A buffer that writes into a file descriptor that it owns and closes. It stops writing at the first failure, which
/// `close` reports and `error` tells the reason of.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    /// Writes what is buffered and closes the descriptor. False if any of it could not be written, or if the close
    /// reported an error, as NFS does for data it could not write. Closing again does nothing.
    [[nodiscard]] bool close();
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    /// The errno of the first failure, or 0. A write that wrote nothing counts as a full disk.
    [[nodiscard]] int error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool writeOut(const char* data, size_t count);
    bool flushBuffer();

    int m_fd;
    int m_error = 0;
    /// Left as it is allocated: nothing is read from it that was not put there.
    std::unique_ptr<char[]> m_buffer;
};

} // namespace tsvl::utils
