/*
 * Links clocks into a tree: a derived clock computes its frequency through its parent, while its
 * other settings are copies taken at construction. Pin sources are found by recursing up the tree,
 * and reset lengths by recursing down it. The slots that a clock drives live in a sorted set,
 * which a cached list mirrors for callers.
 */
#include "tsvl/hlim/Clock.h"

#include "tsvl/hlim/Node.h"
#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl::hlim {
namespace {

/// The cycles of its parent for which `clock` is held in reset if it needs `cycles` of its own.
size_t toParentCycles(size_t cycles, const DerivedClock& clock) {
    const ClockRational& multiplier = clock.getFrequencyMultiplier();
    const ClockRational exact = ClockRational(cycles) * std::max(multiplier, ClockRational(1) / multiplier);
    // Rounding up keeps a partial parent cycle from cutting the reset short: at a multiplier of
    // 2/3, 3 cycles become 9/2 and count as 5.
    return utils::divideRoundingUp(exact.numerator(), exact.denominator());
}

} // namespace

Clock::~Clock() {
    // Each detach has to take its slot out of the set, or the loop would not end. The first entry
    // is read afresh because the previous one is gone.
    while (!m_clockedNodes.empty())
        m_clockedNodes.begin()->node->detachClock(m_clockedNodes.begin()->port);
}

std::unique_ptr<Clock> Clock::cloneUnconnected(Clock* newParent) const {
    std::unique_ptr<Clock> clone = allocateClone(newParent);
    // Must follow the allocation: a derived clone starts with the settings of its new parent,
    // which those of the source replace.
    clone->copySettingsFrom(*this);
    return clone;
}

void Clock::copySettingsFrom(const Clock& other) {
    m_name = other.m_name;
    m_resetName = other.m_resetName;
    m_triggerEvent = other.m_triggerEvent;
    m_triggerEventPlace = other.m_triggerEventPlace;
    m_phaseSynchronousWithParent = other.m_phaseSynchronousWithParent;
    m_regAttributes = other.m_regAttributes;
}

const std::vector<NodePort>& Clock::getClockedNodes() const {
    if (m_clockedNodeList.empty())
        m_clockedNodeList.assign(m_clockedNodes.begin(), m_clockedNodes.end());
    return m_clockedNodeList;
}

void Clock::addClockedNode(NodePort slot) {
    m_clockedNodes.insert(slot);
    // Pushing onto an out-of-date list would make one slot look like the whole set, and
    // `getClockedNodes` would no longer rebuild it.
    if (!m_clockedNodeList.empty())
        m_clockedNodeList.push_back(slot);
}

void Clock::removeClockedNode(NodePort slot) {
    m_clockedNodes.erase(slot);
    m_clockedNodeList.clear();
}

Clock* Clock::getClockPinSource() const {
    const bool sharesPin = m_parentClock && m_parentClock->m_name == m_name && m_phaseSynchronousWithParent &&
                           m_parentClock->getAbsoluteFrequency() == getAbsoluteFrequency();
    return sharesPin ? m_parentClock->getClockPinSource() : const_cast<Clock*>(this);
}

Clock* Clock::getResetPinSource() const {
    return inheritsResetFromParent() ? m_parentClock->getResetPinSource() : const_cast<Clock*>(this);
}

bool Clock::inheritsResetFromParent() const {
    return m_parentClock && m_parentClock->m_resetName == m_resetName;
}

ClockRational Clock::getMinResetTime() const {
    ClockRational time = m_minResetTime;
    // An asynchronous reset lasts at least one period: 10 ns at 100 MHz. A derived clock at 50 MHz
    // that also resets nodes asynchronously raises this to 20 ns.
    if (m_regAttributes.resetType == RegisterAttributes::ResetType::ASYNCHRONOUS && !m_clockedNodes.empty())
        time = std::max(time, ClockRational(1) / getAbsoluteFrequency());
    for (const DerivedClock* derived : m_derivedClocks)
        time = std::max(time, derived->getMinResetTime());
    return time;
}

size_t Clock::getMinResetCycles() const {
    size_t cycles = m_minResetCycles;
    if (m_regAttributes.resetType == RegisterAttributes::ResetType::SYNCHRONOUS && !m_clockedNodes.empty())
        cycles = std::max<size_t>(cycles, 1);
    for (const DerivedClock* d : m_derivedClocks) {
        // Converting by the frequency ratio alone presumes aligned edges, so an unsynchronised
        // child fails here even if it needs no reset.
        TSVL_CHECK(d->m_phaseSynchronousWithParent);
        cycles = std::max(cycles, toParentCycles(d->getMinResetCycles(), *d));
    }
    return cycles;
}

RootClock::RootClock(std::string name, ClockRational frequency) : m_absoluteFrequency(frequency) {
    setName(std::move(name));
}

std::unique_ptr<Clock> RootClock::allocateClone(Clock* newParent) const {
    TSVL_CHECK(newParent == nullptr);
    return std::make_unique<RootClock>(getName(), m_absoluteFrequency);
}

DerivedClock::DerivedClock(Clock* parent) {
    TSVL_CHECK(parent != nullptr);
    m_parentClock = parent;
    copySettingsFrom(*parent);
    // Lets the parent include this clock in its reset lengths.
    parent->m_derivedClocks.push_back(this);
}

ClockRational DerivedClock::getAbsoluteFrequency() const {
    return m_parentClock->getAbsoluteFrequency() * m_frequencyMultiplier;
}

std::unique_ptr<Clock> DerivedClock::allocateClone(Clock* newParent) const {
    auto clone = std::make_unique<DerivedClock>(newParent);
    clone->m_frequencyMultiplier = m_frequencyMultiplier;
    return clone;
}

} // namespace tsvl::hlim
