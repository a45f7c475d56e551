/*
 * Builds the hardware of a FIFO with one push and one pop port around a memory and two wrapping
 * pointers. Setup must come first: it picks the depth, creates the memory and derives size and
 * flags from pointers that as yet have only a width. The push and pop ports, each of which can be
 * built once and in either order, then supply the pointers' next values. Full and empty are
 * registers fed from those next values, so they change in step with the pointer registers.
 */
#include "tsvl/scl/Fifo.h"

#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/SignalTap.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

#include <bit>

namespace tsvl::scl {

namespace {

FifoCapabilities::Request makeRequest(size_t minDepth, size_t wordWidth) {
    constexpr Preference EXACTLY = Preference::SPECIFIC_VALUE;
    // Both widths are the same exact value, but the depth is a lower bound, so the FIFO may end up
    // deeper than asked for.
    FifoCapabilities::Request request{
        .readWidth = {EXACTLY, wordWidth},
        .readDepth = {Preference::MIN_VALUE, minDepth},
        .writeWidth = {EXACTLY, wordWidth},
        .flags = {{{EXACTLY, true}, {EXACTLY, true}, {EXACTLY, false}, {EXACTLY, false}}}};
    request.counts.fill({EXACTLY, 1});
    return request;
}

template<class Signal>
Signal named(Signal signal, std::string name) {
    signal.setName(std::move(name));
    return signal;
}

/// Makes a vector that has only a width read as a register of its own final value.
void makePointerRegister(BVec& pointer, std::string name) {
    // The vector feeds its own register, so it holds its value until a later assignment, such as
    // the increment in a port, changes what is loaded next. It starts at 0 after reset.
    pointer = reg(pointer, BVec(0));
    pointer.setName(std::move(name));
}

/// All bits but the top one.
BVec toAddress(const BVec& pointer) {
    return pointer(0, -1);
}

} // namespace

// m_meta is created from the node group of m_area, so m_area has to be declared before it.
FifoBase::FifoBase() : m_area("scl_fifo"), m_meta(m_area.getNodeGroup()->createMetaInfo<FifoMeta>()) {}

const Bit& FifoBase::full() const {
    requireSetup();
    return m_full.value();
}

const Bit& FifoBase::empty() const {
    requireSetup();
    return m_empty.value();
}

const BVec& FifoBase::size() const {
    requireSetup();
    return m_size;
}

Bit FifoBase::almostFull(const BVec& level) {
    const auto scope = m_area.enter();
    requireSetup();
    FifoMeta* meta = m_meta;
    TSVL_CHECK(meta->fifoChoice.readWidth == meta->fifoChoice.writeWidth,
               "Almost full level computation assumes no mixed read/write widths");

    // Numbered before the new entry is added, so the first flag is almost_full_0. The recorded
    // names must be those given to the signals below.
    const std::string number = std::to_string(meta->almostFullFlags.size());
    const FifoMeta::LevelFlag names{"almost_full_" + number, "almost_full_level_" + number};
    meta->almostFullFlags.push_back(names);

    // The level counts free places: with a depth of 16 and a level of 4, the flag rises in the
    // cycle after size() reaches 12.
    const BVec threshold = named(BVec(meta->fifoChoice.readDepth) - level, names.level);
    const Bit reached = zext(m_size) >= threshold;
    return named(reg(reached, '0'), names.flag);
}

void FifoBase::setupWords(size_t minDepth, size_t wordWidth) {
    TSVL_DESIGN_CHECK(!m_hasMem, "fifo already initialized");
    m_meta->fifoChoice = Capabilities::selectForCurrentGroup(
        TechnologyScope::getCapabilities().getCap<FifoCapabilities>(), makeRequest(minDepth, wordWidth));
    const uint64_t depth = m_meta->fifoChoice.readDepth;
    // Addresses are the low pointer bits and must wrap exactly at the end of the memory. A depth
    // of 0 is rejected here too.
    if (!std::has_single_bit(depth))
        utils::throwDesignError(__FILE__, __LINE__, "utils::isPow2(fifoChoice.readDepth)",
                                "The SCL fifo implementation only works for power of 2 depths!");
    m_hasMem = true;

    m_memory.setup(depth, BVec(BitWidth(wordWidth)));
    m_memory.setType(MemType::DONT_CARE, 1);
    m_memory.setName("scl_fifo_memory");

    // One bit more than an address needs, to tell full from empty. A depth of 8 gives 4 bits,
    // counting from 0 to 15.
    const BitWidth pointerWidth(utils::Log2C(depth) + 1);
    m_put = pointerWidth;
    m_get = pointerWidth;
    // The subtraction wraps with the pointers: put at 1 and get at 15 in 4 bits give 2 elements.
    m_size = m_put - m_get;
    m_size.setName("m_size");
    buildFlags();
}

void FifoBase::buildFlags() {
    const BVec putAddress = toAddress(m_put);
    const BVec getAddress = toAddress(m_get);
    const Bit eq = named(putAddress == getAddress, "eq");
    // Equal addresses mean either full or empty, and the top bits decide. At a depth of 8, put 8
    // and get 0 are full, while put 8 and get 8 are empty.
    const Bit nextFull = eq & (m_put.msb() != m_get.msb());
    const Bit nextEmpty = eq & (m_put.msb() == m_get.msb());

    // The reset values match two pointers at 0: not full, but empty.
    m_full.emplace(reg(nextFull, '0')).setName("full");
    m_empty.emplace(reg(nextEmpty, '1')).setName("empty");
}

void FifoBase::pushWord(const BVec& word, const Bit& valid) {
    requireSetup();
    TSVL_DESIGN_CHECK(!m_hasPush, "fifo push port already constructed");
    m_hasPush = true;

    const BVec packed = named(word, "in_data_packed");
    const Bit pushing = named(valid, "in_valid");
    const Bit idle = !pushing;
    // Reads as: pushing implies not full. The write below depends on valid alone, so the caller
    // must hold it low while the FIFO is full.
    assertTap(idle | !full()) << "push into full fifo";

    BVec put(m_put.getWidth());
    makePointerRegister(put, "put");
    IF (pushing) {
        // The word goes to the address before the increment; swapping these lines would skip a
        // place.
        m_memory[toAddress(put)] = packed;
        put += 1;
    }
    // After the IF this is the next pointer value, and it drives the size and flags that setup
    // built from m_put.
    m_put = put;
    m_put.setName("m_put");

    // Needed only when the pop port came first, since its read would otherwise precede this write.
    if (m_hasPop)
        orderReadAfterWrite();
}

BVec FifoBase::popWord(const Bit& ready) {
    requireSetup();
    TSVL_DESIGN_CHECK(!m_hasPop, "fifo pop port already constructed");
    m_hasPop = true;

    const Bit popping = named(ready, "out_ready");
    const Bit idle = !popping;
    assertTap(idle | !empty()) << "pop from empty fifo";

    BVec get(m_get.getWidth());
    makePointerRegister(get, "get");
    // Must stay ahead of the read below. With get at 3, a pop reads address 4 for the next cycle;
    // without one, address 3 is read again.
    IF (popping)
        get += 1;
    m_get = get;
    m_get.setName("m_get");

    // Read at the next pointer, so that after the memory's one cycle of latency the register holds the head.
    const BVec nextHead = m_memory[toAddress(get)].read();
    return named(reg(nextHead, {.allowRetimingBackward = true}), "out_data_packed");
}

void FifoBase::requireSetup() const {
    TSVL_DESIGN_CHECK(m_hasMem, "fifo not initialized");
}

void FifoBase::orderReadAfterWrite() {
    // An element that is pushed into an empty FIFO is the head one cycle later, so the read must see that write.
    hlim::Node_MemPort* writePort = m_memory.getNode()->getLastPort();
    hlim::Node_MemPort* readPort = writePort->getPrecedingPort();
    // Relies on the write being the newest port and the read the one just before it. The write is
    // detached first, as otherwise the two would each be ordered after the other.
    writePort->orderAfter(nullptr);
    readPort->orderAfter(writePort);
}

} // namespace tsvl::scl
