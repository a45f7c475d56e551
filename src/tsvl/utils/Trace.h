#pragma once

#include <ostream>

namespace tsvl::utils {

/// Installs the process-wide stream for notes on how the configuration was read; null switches them off.
/// The stream must outlive every later TraceLine.
void setTraceStream(std::ostream* stream);

/// One line of the trace, ended with the object: `TraceLine() << "clock " << name;`.
/// While no stream is installed, nothing is even formatted.
class TraceLine {
public:
    TraceLine() = default;
    ~TraceLine();
    TraceLine(const TraceLine&) = delete;
    TraceLine& operator=(const TraceLine&) = delete;

    template<class T>
    TraceLine& operator<<(const T& value) {
        if (std::ostream* out = stream())
            *out << value;
        return *this;
    }

private:
    [[nodiscard]] static std::ostream* stream();
};

} // namespace tsvl::utils
