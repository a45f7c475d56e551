/*
 * Predicts the answer to each command from the set of sequence numbers that each connection has
 * accepted. execute() picks the state change by opcode, and a replay check goes on to update(),
 * which sorts the number by its distance from the highest one.
 */
#include "vigil/verification/DavuRaviraVevoModel.h"

#include "tsvl/utils/Exceptions.h"
#include "vigil/Encodings.h"

#include <algorithm>

namespace vigil {

DavuRaviraVevoModel::DavuRaviraVevoModel(uint64_t physicalWindowSize, uint64_t virtualWindowSize)
    : m_physicalWindowSize(physicalWindowSize), m_virtualWindowSize(virtualWindowSize) {}

void DavuRaviraVevoModel::setWindowSizes(uint64_t physicalWindowSize, uint64_t virtualWindowSize) {
    m_physicalWindowSize = physicalWindowSize;
    m_virtualWindowSize = virtualWindowSize;
}

DavuRaviraVevoModel::Result DavuRaviraVevoModel::execute(const Cmd& cmd) {
    switch (cmd.opcode) {
    // The map creates an inactive connection at the first use of an index, so a check on an index
    // never seen before answers PassCheckDisabled.
    case OpUpdate.value(): return {true, update(m_connections[cmd.connectionIndex], cmd.sequenceNumber)};
    case OpDeactivate.value(): m_connections[cmd.connectionIndex].active = false; break;
    // Replaces the whole set, and the number itself counts as seen: after a reset to 0, number 1
    // is above the window, but 0 is not new.
    case OpSetSeqNr.value(): m_connections[cmd.connectionIndex].seen = {cmd.sequenceNumber}; break;
    case OpSetWindowSize.value(): m_virtualWindowSize = cmd.windowSize; break;
    case OpActivate.value(): m_connections[cmd.connectionIndex].active = true; break;
    default: tsvl::utils::throwInternalError(__FILE__, __LINE__, R"(!"unknown opcode")");
    }
    return {};
}

uint64_t DavuRaviraVevoModel::update(SaState& state, uint64_t sequenceNumber) const {
    if (!state.active)
        return PassCheckDisabled.value();
    if (state.seen.empty())
        tsvl::utils::throwInternalError(__FILE__, __LINE__, R"(!"sa not initialized")");

    const uint64_t highest = *state.seen.rbegin();
    if (sequenceNumber > highest) {
        state.seen.insert(sequenceNumber);
        forgetNumbersBelowWindows(state, sequenceNumber);
        return PassAboveWindow.value();
    }

    // Cannot wrap, as larger numbers have returned above. With a physical window of 64, a virtual
    // one of 100 and a highest number of 200, 137 (distance 63) is looked up, 136 (distance 64)
    // passes without a lookup, and 100 (distance 100) fails.
    const uint64_t distance = highest - sequenceNumber;
    if (distance >= m_virtualWindowSize)
        return FailBelowWindow.value();
    if (distance >= m_physicalWindowSize)
        return PassInVirtualWindow.value();
    return state.seen.insert(sequenceNumber).second ? PassInPhysicalWindow.value() : FailReplay.value();
}

// Keeps the set small. The caller has just inserted `highest`, whose distance of 0 never exceeds
// the reach, so the loop stops before the set is empty.
void DavuRaviraVevoModel::forgetNumbersBelowWindows(SaState& state, uint64_t highest) const {
    const uint64_t reach = std::max(m_physicalWindowSize, m_virtualWindowSize);
    while (highest - *state.seen.begin() > reach)
        state.seen.erase(state.seen.begin());
}

} // namespace vigil
