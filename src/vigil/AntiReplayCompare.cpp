/*
 * Builds the store of each connection's highest sequence number and the comparison of a command's
 * number with it. The number is cut into slices of equal width, each with a memory of its own, and
 * compared from the top slice down, while "greater" and "equal" carry the outcome from one slice
 * to the next.
 */
#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/Memory.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/scl/GCD.h"
#include "vigil/AntiReplay.h"

namespace vigil {

using namespace tsvl;

namespace {

/// The settings read here, so that a run that stops early does not take them for misspelt ones.
const hlim::NodeGroup::SettingNames SETTINGS{"step_compare_bit_limit"};

/// 0 stands for the whole number.
uint64_t defaultBitsPerStep(Settings::Pipelining pipelining, uint64_t numberWidth) {
    // A common divisor of the width passes the divisibility check in stepCompareBitLimit(). At the
    // moderate level, 64 bits give four slices of 16 and 24 bits give three of 8.
    switch (pipelining) {
    case Settings::Pipelining::moderate: return scl::gcd(16, numberWidth);
    case Settings::Pipelining::aggressive: return scl::gcd(8, numberWidth);
    default: return 0;
    }
}

} // namespace

AntiReplay::Comparison AntiReplay::buildLastSequenceNumber() {
    const auto scopes = m_area.enter("lastSequenceNumber");

    const Bit update = m_cmd.valid & m_cmd.is(OpUpdate);
    // An update on an inactive connection leaves the stored number alone, whereas OpSetSeqNr
    // writes whatever that state is.
    const Bit updateEnable = update & m_connectionActive;
    const Bit setEnable = m_cmd.valid & m_cmd.is(OpSetSeqNr);
    return buildPipelinedCompare(m_cmd.connectionIndex, m_cmd.sequenceNumber, setEnable, updateEnable,
                                 stepCompareBitLimit());
}

BitWidth AntiReplay::stepCompareBitLimit() const {
    const uint64_t numberWidth = m_cmd.sequenceNumber.size();
    const utils::YamlConfigTree setting = GroupScope::getCurrentNodeGroup()->config("step_compare_bit_limit");
    const uint64_t bitsPerStep = setting.as(defaultBitsPerStep(m_cfg.pipelining, numberWidth));
    // Zero must be caught ahead of the modulo below. Like a step wider than the number, it means a
    // single slice.
    if (bitsPerStep == 0 || bitsPerStep > numberWidth)
        return BitWidth(numberWidth);

    TSVL_DESIGN_CHECK(
        numberWidth % bitsPerStep == 0,
        utils::placesPrefix({setting.whereGiven(), m_cfg.places.sequence_number_width}) +
            "sequence number with must be divisable by step_compare_bit_limit, but sequence_number_width " +
            std::to_string(numberWidth) + " is no multiple of " + std::to_string(bitsPerStep) + '.');
    return BitWidth(bitsPerStep);
}

AntiReplay::Comparison AntiReplay::buildPipelinedCompare(const BVec& connectionIndex, const BVec& sequenceNumber,
                                                         const Bit& setEnable, const Bit& updateEnable,
                                                         BitWidth bitsPerStage) {
    const uint64_t numStages = sequenceNumber.getWidth() / bitsPerStage;
    GroupScope::getCurrentNodeGroup()->getProperties()["numStages"] = numStages;

    Bit equal = '1';
    Bit greater = '0';
    BVec lastSequenceNumber = constBVec(0, sequenceNumber.getWidth());
    for (uint64_t stage = numStages; stage-- > 0;) {
        const Area area("stage", /*instantEnter=*/true);
        const Selection slice = Selection::symbol(int64_t(stage), bitsPerStage);
        const BVec& seq = sequenceNumber(slice);

        Memory<BVec> memory;
        memory.setup(connectionIndex.getWidth().count(), seq);
        // Read ahead of the write below, so that the caller gets the number from before this
        // command.
        BVec lastSeq = memory[connectionIndex].read();
        lastSeq.setName("lastSeq");
        lastSequenceNumber(slice) = lastSeq;

        // This needs "equal" as the higher slices left it, so it must precede the update below.
        // With slices of 8 bits, 0x12F0 stored and 0x1305 new, the top slice sets "greater" and
        // clears "equal"; the low slice then cannot change the outcome, and 0x05 still replaces
        // 0xF0.
        greater |= equal & (seq > lastSeq);
        greater.setName("greater");
        recordRetimingPoint(greater, memory.getReadLatency());
        equal &= seq == lastSeq;
        equal.setName("equal");

        // The slices above the first that differs hold the new number already.
        IF (setEnable | (updateEnable & greater))
            memory[connectionIndex] = seq;
    }

    recordOptionalRetimingPoint(greater);
    greater.setName("aboveWindow");
    lastSequenceNumber.setName("lastSequenceNumber");
    return {lastSequenceNumber, greater};
}

} // namespace vigil
