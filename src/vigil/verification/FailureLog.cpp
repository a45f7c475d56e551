/*
 * Turns each failed condition and each design assertion into one counted line of output, without
 * stopping the simulation.
 */
#include "vigil/verification/FailureLog.h"

#include <ostream>

namespace vigil {

void FailureLog::expect(bool holds, std::string_view condition) {
    if (holds)
        return;
    ++m_numFailures;
    m_stream << "failed: " << condition << '\n';
}

void FailureLog::onAssert(const tsvl::hlim::BaseNode*, std::string message) {
    expect(false, message);
}

} // namespace vigil
