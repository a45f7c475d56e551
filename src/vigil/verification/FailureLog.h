#pragma once

#include "tsvl/state/SimulatorCallbacks.h"

#include <iosfwd>
#include <string_view>

namespace vigil {

/// Reports and counts the failed checks of a simulation, which goes on after each. As an observer of the simulator it
/// also takes the assertions of the design.
class FailureLog : public tsvl::sim::SimulatorCallbacks {
public:
    explicit FailureLog(std::ostream& stream) : m_stream(stream) {}

    /// Unless the check `holds`, writes a line of "failed: " and `condition`.
    void expect(bool holds, std::string_view condition);
    void onAssert(const tsvl::hlim::BaseNode* source, std::string message) override;

    [[nodiscard]] size_t getNumFailures() const { return m_numFailures; }
    [[nodiscard]] std::ostream& getStream() const { return m_stream; }

private:
    std::ostream& m_stream;
    size_t m_numFailures = 0;
};

} // namespace vigil
