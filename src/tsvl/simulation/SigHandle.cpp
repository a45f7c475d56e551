/*
 * Converts between numbers and bit vectors with a value and a defined plane, and exchanges these
 * with the thread's current context. Every assignment ends in the one that takes a BitVectorState,
 * which calls overrideSignal. Number reads go through one function that fills a state shared by
 * all handles of the thread.
 */
#include "tsvl/simulation/SigHandle.h"

#include "tsvl/hlim/Node.h"
#include "tsvl/simulation/SimulationContext.h"

#include <algorithm>

namespace tsvl::sim {

namespace {

/// Processes use their handles on every clock edge; reusing one state spares them an allocation each time.
thread_local BitVectorState scratch;

} // namespace

size_t SigHandle::getWidth() const {
    TSVL_DESIGN_CHECK(m_output.node != nullptr, "The signal handle names no output!");
    return m_output.node->getOutputConnectionType(m_output.port).width;
}

void SigHandle::operator=(const BitVectorState& state) const {
    SimulationContext::require().overrideSignal(*this, state);
}

void SigHandle::operator=(uint64_t number) const {
    const size_t width = getWidth();
    TSVL_CHECK(width <= 64);
    scratch.resize(width);
    scratch.insertNonStraddling(DefaultConfig::VALUE, 0, width, number);
    scratch.insertNonStraddling(DefaultConfig::DEFINED, 0, width, ~uint64_t{0});
    *this = scratch;
}

void SigHandle::assignWords(std::span<const uint64_t> words) const {
    BitVectorState state(getWidth());
    state.setRange(DefaultConfig::DEFINED, 0, state.size(), true);
    for (size_t offset = 0; offset < words.size() && state.size() != 0; ++offset) {
        TSVL_CHECK(offset < state.getNumBlocks());
        // The words come least significant first. At a width of 100, the first fills bits 0 to 63
        // and the second the remaining 36, while a third would fail the check above.
        state.insertNonStraddling(DefaultConfig::VALUE, offset * 64, std::min<size_t>(64, state.size() - offset * 64),
                                  words[offset]);
    }
    *this = state;
}

void SigHandle::invalidate() const {
    // Passing through size zero discards what the previous use left behind, whereas a resize to
    // the same width could keep bits marked as defined.
    scratch.resize(0);
    scratch.resize(getWidth());
    *this = scratch;
}

BitVectorState SigHandle::eval() const {
    BitVectorState state;
    SimulationContext::require().getSignal(*this, state);
    return state;
}

bool SigHandle::allDefined() const {
    // A signal without bits counts as defined and is not read, so the check in the read cannot
    // fail for it.
    return getWidth() == 0 || sim::allDefined(read());
}

const BitVectorState& SigHandle::read() const {
    const size_t width = getWidth();
    SimulationContext::require().getSignal(*this, scratch);
    TSVL_DESIGN_CHECK(scratch.size() == width,
                      "The signal '" + m_output.node->getName() + "' is not part of the simulation or has no driver!");
    return scratch;
}

uint64_t SigHandle::readWord(DefaultConfig::Plane plane) const {
    const size_t width = getWidth();
    TSVL_CHECK(width <= 64);
    // At most 64 bits lie in the plane's first word, and a width of zero returns early because
    // there is no word to dereference.
    return width == 0 ? 0 : *read().data(plane);
}

} // namespace tsvl::sim
