/*
 * Gathers stream output in 64 KiB of memory and passes it on to a descriptor. Overflow, large
 * pieces, `sync` and `close` all write through `writeOut`, where the first error stays in
 * `m_error` and stops later writes. Destruction closes the descriptor without writing what is
 * still buffered, so `close` has to come first.
 */
#include "tsvl/files/DescriptorBuffer.h"

#include <cerrno>
#include <unistd.h>

namespace tsvl::utils {

namespace {

constexpr size_t BUFFER_SIZE = size_t{64} * 1024;

} // namespace

int writeWhole(int fd, const char* data, size_t count) noexcept {
    while (count > 0) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written == 0 ? ENOSPC : errno;
        data += written;
        count -= size_t(written);
    }
    return 0;
}

DescriptorBuffer::DescriptorBuffer(int fd) : m_fd(fd), m_buffer(std::make_unique_for_overwrite<char[]>(BUFFER_SIZE)) {
    setp(m_buffer.get(), m_buffer.get() + BUFFER_SIZE);
}

DescriptorBuffer::~DescriptorBuffer() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DescriptorBuffer::writeOut(const char* data, size_t count) {
    if (m_error == 0)
        m_error = writeWhole(m_fd, data, count);
    return m_error == 0;
}

bool DescriptorBuffer::flushBuffer() {
    const bool written = writeOut(pbase(), size_t(pptr() - pbase()));
    // Emptied after a failure too: the unwritten bytes are dropped and only `m_error` tells of
    // them.
    setp(m_buffer.get(), m_buffer.get() + BUFFER_SIZE);
    return written;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (m_fd < 0 || !flushBuffer())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize count) {
    if (m_fd < 0)
        return 0;
    // A piece that just fits is buffered, so `pbump` gets at most 65536, well within an int.
    if (count <= epptr() - pptr()) {
        traits_type::copy(pptr(), data, size_t(count));
        pbump(int(count));
        return count;
    }
    // Large pieces go straight to the file, behind what is buffered.
    if (!flushBuffer() || !writeOut(data, size_t(count)))
        return 0;
    return count;
}

int DescriptorBuffer::sync() {
    return m_fd >= 0 && flushBuffer() ? 0 : -1;
}

bool DescriptorBuffer::close() {
    if (m_fd < 0)
        return m_error == 0;
    flushBuffer();
    // On Linux an interrupted close has released the descriptor all the same, so it is no failure;
    // an earlier write error stays the reason.
    if (::close(m_fd) != 0 && errno != EINTR && m_error == 0)
        m_error = errno;
    m_fd = -1;
    return m_error == 0;
}

} // namespace tsvl::utils
