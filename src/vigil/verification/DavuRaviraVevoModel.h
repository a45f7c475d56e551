#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace vigil {

/// What the core must answer, told with sets of numbers instead of memories.
class DavuRaviraVevoModel {
public:
    struct SaState {
        bool active = false;
        /// The largest element is the connection's highest number.
        std::set<uint64_t> seen{};
    };

    struct Cmd {
        uint64_t opcode = 0;
        uint64_t connectionIndex = 0;
        uint64_t sequenceNumber = 0;
        uint64_t windowSize = 0;
    };

    struct Result {
        bool hasResult = false;
        uint64_t code = 0;
    };

    DavuRaviraVevoModel(uint64_t physicalWindowSize, uint64_t virtualWindowSize);

    void setWindowSizes(uint64_t physicalWindowSize, uint64_t virtualWindowSize);

    /// An unknown opcode is an internal error.
    Result execute(const Cmd& cmd);
    /// The result code of a replay check. An active connection that never got a number is an internal error.
    uint64_t update(SaState& state, uint64_t sequenceNumber) const;

private:
    void forgetNumbersBelowWindows(SaState& state, uint64_t highest) const;

    uint64_t m_physicalWindowSize;
    uint64_t m_virtualWindowSize;
    std::map<uint64_t, SaState> m_connections;
};

} // namespace vigil
