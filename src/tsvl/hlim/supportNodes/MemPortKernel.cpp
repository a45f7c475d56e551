/*
 * Simulates a memory port in two steps around a clock edge. `evaluate` takes the read data from
 * the memory's content, overlaid with the writes that preceding ports have latched, and latches
 * the port's own write in the state; `advance` later moves that write into the content. The kernel
 * itself holds only offsets, sizes and the kind of port, so everything that changes lives in the
 * state and the storage. An unknown address or enable makes undefined whatever it might have
 * affected.
 */
#include "tsvl/hlim/supportNodes/MemPortKernel.h"

#include "tsvl/hlim/coreNodes/StateAccess.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"

#include <optional>

namespace tsvl::hlim {

namespace {

using enum sim::DefaultConfig::Plane;
using Internal = Node_MemPort::Internal;

/// Only a memory of a single word can do without an address.
bool lacksAddress(const Node_MemPort& port, size_t memorySize) {
    return !port.getDriver(Node_MemPort::Inputs::address).node && memorySize > port.getBitWidth();
}

/// Nothing unless all of its bits are defined.
std::optional<uint64_t> readAddress(const sim::BitVectorState& state, size_t offset, size_t width) {
    if (offset == UNCONNECTED_OFFSET)
        return std::nullopt;
    const uint64_t allBits = utils::bitMask(width);
    if (state.extract(DEFINED, offset, width) != allBits)
        return std::nullopt;
    return state.extract(VALUE, offset, width);
}

// An unconnected enable counts as on. An undefined one is not set but may be: a read needs
// certainty, while a write is latched on the mere possibility.
struct Enable {
    bool value = true;
    bool defined = true;

    Enable(const sim::BitVectorState& state, size_t offset) {
        if (offset != UNCONNECTED_OFFSET) {
            value = state.get(VALUE, offset);
            defined = state.get(DEFINED, offset);
        }
    }

    [[nodiscard]] bool isSet() const { return value && defined; }
    [[nodiscard]] bool mayBeSet() const { return value || !defined; }
};

} // namespace

MemPortKernel::MemPortKernel(const Node_MemPort& port, const size_t* internalOffsets, const size_t* inputOffsets,
                             const size_t* outputOffsets)
    : m_isWritePort(port.isWritePort()), m_memorySize(port.getMemory()->getSize()),
      m_numWords(m_memorySize / port.getBitWidth()) {
    const auto bind = [&](const Node_MemPort& owner, size_t address, size_t data, size_t pending) {
        return LatchedWrite{lacksAddress(owner, m_memorySize) ? UNCONNECTED_OFFSET : address, owner.getAddressWidth(),
                            data, pending, owner.getBitWidth()};
    };
    m_write = bind(port, internalOffsets[Internal::address], internalOffsets[Internal::wrData],
                   internalOffsets[Internal::writePending]);
    // Without input offsets the kernel can still power on and advance, which use only the latched
    // write.
    if (!inputOffsets)
        return;

    const std::vector<Node_MemPort*> preceding = port.getPrecedingWritePorts();
    // The nearest port must be forwarded last, so that its write to a word overrides those of
    // farther ports.
    for (size_t i = preceding.size(); i-- > 0;) {
        // The port's own offsets come first, then one further entry, then a block for each
        // preceding port. With a COUNT of 3, the blocks would start at 4, 7 and so on.
        const size_t* blocks = internalOffsets + Internal::COUNT + 1 + i * Internal::COUNT;
        m_precedingWrites.push_back(bind(*preceding[i], blocks[0], blocks[1], blocks[2]));
    }

    using Inputs = Node_MemPort::Inputs;
    m_enable = inputOffsets[Inputs::enable];
    m_wrEnable = inputOffsets[Inputs::wrEnable];
    m_wrData = inputOffsets[Inputs::wrData];
    m_rdData = outputOffsets[Node_MemPort::Outputs::rdData];
    // An address of no bits is word 0 whether it is driven or not, and can be read at any offset.
    const bool hasEmptyAddress = m_write.addressWidth == 0 && !lacksAddress(port, m_memorySize);
    m_address = hasEmptyAddress ? 0 : inputOffsets[Inputs::address];
}

void MemPortKernel::powerOn(sim::BitVectorState& state) const {
    if (!m_isWritePort)
        return;
    makeUndefined(state, m_write.address, m_write.addressWidth);
    makeUndefined(state, m_write.data, m_write.wordWidth);
    // Without this, the first edge could carry out a write that was never latched.
    state.set(VALUE, m_write.pending, false);
}

void MemPortKernel::evaluate(sim::BitVectorState& state, const MemoryStorage& content) const {
    if (m_rdData != UNCONNECTED_OFFSET && !read(state, content))
        makeUndefined(state, m_rdData, m_write.wordWidth);
    if (m_isWritePort)
        latchWrite(state);
}

bool MemPortKernel::read(sim::BitVectorState& state, const MemoryStorage& content) const {
    if (!Enable(state, m_enable).isSet())
        return false;
    const std::optional<uint64_t> word = readAddress(state, m_address, m_write.addressWidth);
    if (!word)
        return false;
    checkWholeWords();
    if (*word >= m_numWords)
        return false;

    content.read(*word * m_write.wordWidth, m_write.wordWidth, state, m_rdData);
    for (const LatchedWrite& write : m_precedingWrites)
        forward(state, write, *word);
    return true;
}

void MemPortKernel::forward(sim::BitVectorState& state, const LatchedWrite& write, uint64_t word) const {
    if (write.wordWidth != m_write.wordWidth)
        utils::throwInternalError(__FILE__, __LINE__, "prevWPs[i]->getBitWidth() == getBitWidth()",
                                  "Mixed width memory ports not yet supported in simulation!");
    if (!state.get(VALUE, write.pending))
        return;

    // An unknown address could be the word being read, so the result becomes unknown too, until a
    // nearer write to exactly this word replaces it.
    const std::optional<uint64_t> written = readAddress(state, write.address, write.addressWidth);
    if (!written)
        makeUndefined(state, m_rdData, write.wordWidth);
    else if (*written == word)
        state.copyRange(m_rdData, state, write.data, write.wordWidth);
}

void MemPortKernel::latchWrite(sim::BitVectorState& state) const {
    copyInput(state, m_write.address, m_address, m_write.addressWidth);
    // The data is copied before the enables are judged, because copying it afterwards would undo
    // the undefined mark below.
    copyInput(state, m_write.data, m_wrData, m_write.wordWidth);

    const Enable enable(state, m_enable);
    const Enable wrEnable(state, m_wrEnable);
    state.set(VALUE, m_write.pending, enable.mayBeSet() && wrEnable.mayBeSet());
    // A write that may or may not happen leaves the word unknown.
    if (!enable.defined || !wrEnable.defined)
        makeUndefined(state, m_write.data, m_write.wordWidth);
}

bool MemPortKernel::isWritePending(const sim::BitVectorState& state) const {
    return m_isWritePort && state.get(VALUE, m_write.pending);
}

void MemPortKernel::advance(const sim::BitVectorState& state, MemoryStorage& content) const {
    if (!isWritePending(state))
        return;

    if (const std::optional<uint64_t> word = readAddress(state, m_write.address, m_write.addressWidth)) {
        checkWholeWords();
        // The address wraps: with 128 words of 8 bits, address 130 writes word 2, which starts at
        // bit 16. The check above also rules out a remainder by zero.
        content.write(*word % m_numWords * m_write.wordWidth, m_write.wordWidth, state, m_write.data);
    } else {
        // An unknown or absent address could mean any word, so no bit of the memory stays defined.
        content.invalidate();
    }
}

// A port wider than the memory has 0 words, and 1000 bits at a width of 24 give 41 words, which
// cover only 984. Both cases throw.
void MemPortKernel::checkWholeWords() const {
    if (m_numWords == 0 || m_numWords * m_write.wordWidth != m_memorySize)
        utils::throwInternalError(__FILE__, __LINE__, "memSize % getBitWidth() == 0");
}

} // namespace tsvl::hlim
