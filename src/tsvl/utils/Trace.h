#pragma once

#include <ostream>

namespace tsvl::utils {

/// One line of the notes on how the configuration was read, ended with the object. The configuration tree hands them
/// out, `config.trace() << "clock " << name;`, and knows the stream. Without a stream, nothing is even formatted.
class TraceLine {
public:
    /// The stream, which may be null, must outlive the line.
    explicit TraceLine(std::ostream* stream) : m_stream(stream) {}
    ~TraceLine() { *this << '\n'; }
    TraceLine(const TraceLine&) = delete;
    TraceLine& operator=(const TraceLine&) = delete;

    template<class T>
    TraceLine& operator<<(const T& value) {
        if (m_stream)
            *m_stream << value;
        return *this;
    }

private:
    std::ostream* m_stream;
};

} // namespace tsvl::utils
