/*
 * Builds memory nodes and the ports that read and write them, and settles type and read latency
 * with the technology. `setup` has to come first: it creates the node inside an area of its own
 * and applies that area's settings. Indexing then only yields a factory with a fitted address;
 * each read or assignment through the factory creates one port. The type, the latency and the
 * initial content can be changed on the node afterwards.
 */
#include "tsvl/frontend/Memory.h"

#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/Literals.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/frontend/Pack.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

namespace {

/// The settings read here, so that a run that stops early does not take them for misspelt ones.
const hlim::NodeGroup::SettingNames SETTINGS{"type", "readLatency"};

/// Each cycle becomes a stage of registers, so a mistyped setting could keep the design building for ever.
constexpr size_t MAX_READ_LATENCY = 1024;

/// In bits, and fixed so that a design is accepted or refused alike on every machine. The content is allocated on
/// first use, long after the design could be told what is wrong with it, and takes up to 4 GiB then.
constexpr size_t MAX_SIZE = size_t{1} << 34;
/// Content that is given is allocated at once, copied by the simulation, and written out bit by bit.
constexpr size_t MAX_INITIALIZED_SIZE = size_t{1} << 30;

void checkSize(size_t numWords, size_t wordSize, size_t maxSize) {
    const std::string memory =
        "A memory of " + std::to_string(numWords) + " words of " + std::to_string(wordSize) + " bits";
    TSVL_DESIGN_CHECK(numWords != 0 && wordSize != 0, memory + " holds nothing.");
    // Dividing avoids the product, which could wrap around and slip under the limit. The check
    // above has already ruled out a zero divisor. With 2^34 bits and 32-bit words, up to 2^29
    // words pass.
    TSVL_DESIGN_CHECK(numWords <= maxSize / wordSize,
                      memory + " is too large: the limit is " + std::to_string(maxSize) + " bits.");
}

BVec fitAddress(const BVec& address, size_t addressWidth) {
    // Dropping the upper bits makes addresses wrap: with 8 address bits, address 256 selects word
    // 0.
    if (address.size() > addressWidth)
        return address(0, static_cast<int64_t>(addressWidth));
    // zext is given the number of bits to add, not the final width: a 5-bit address for 8 address
    // bits gets 3 more.
    return zext(address, BitWidth(addressWidth - address.size()));
}

} // namespace

uint64_t allowedSizeCategories(MemType type) {
    using enum MemoryCapabilities::SizeCategory;
    switch (type) {
    case MemType::SMALL: return MemoryCapabilities::maskOf(SMALL);
    case MemType::MEDIUM: return MemoryCapabilities::maskOf(MEDIUM);
    case MemType::LARGE: return MemoryCapabilities::maskOf(LARGE);
    // Types that imply no size, such as DONT_CARE, leave the choice open.
    default: return MemoryCapabilities::ANY_SIZE_CATEGORY;
    }
}

// The address width follows from the number of words of this port's size, not from the address
// given. A memory of 8192 bits seen as 8-bit words has 1024 of them, so 10 address bits are kept.
template<class Word>
MemoryPortFactory<Word>::MemoryPortFactory(hlim::Node_Memory* memoryNode, const BVec& address, size_t wordSize)
    : m_memoryNode(memoryNode),
      m_address(fitAddress(address, utils::Log2C(utils::divideRoundingUp(memoryNode->getSize(), wordSize)))),
      m_wordSize(wordSize) {}

template<class Word>
void MemoryPortFactory<Word>::operator=(const Word& value) const {
    const BVec packedValue = pack(value);
    TSVL_DESIGN_CHECK(packedValue.size() == m_wordSize,
                      "The width of data assigned to a memory write port must match the previously specified word "
                      "width of the memory or memory view.");
    // The clock is the one in force at the assignment, not the one in force when the memory was
    // indexed.
    hlim::Clock* clock = ClockScope::getClk().getClk();

    hlim::Node_MemPort* port = createPort();
    // Copies the condition that createPort has just wired to the enable input, so that both inputs
    // follow the same conditional scope. It therefore has to run after createPort.
    port->connectWrEnable(port->getDriver(hlim::Node_MemPort::Inputs::enable));
    port->connectWrData(packedValue.readPort());
    port->setClock(clock);
}

template<class Word>
Word MemoryPortFactory<Word>::read() const {
    const BVec packedValue(SignalReadPort({createPort(), hlim::Node_MemPort::Outputs::rdData}));
    Word word;
    // A BVec has to be told its width before unpack can fill it; the width of a Bit is fixed by
    // its type.
    if constexpr (std::same_as<Word, BVec>)
        word = BitWidth(m_wordSize);
    unpack(packedValue, word);
    return word;
}

// The part that reads and writes share. The condition is looked up when the port is created, so a
// factory obtained outside a conditional scope still gives a conditional port when it is used
// inside one.
template<class Word>
hlim::Node_MemPort* MemoryPortFactory<Word>::createPort() const {
    auto* port = DesignScope::createNode<hlim::Node_MemPort>(m_wordSize);
    port->connectMemory(m_memoryNode);
    if (const ConditionalScope* scope = ConditionalScope::get())
        port->connectEnable(scope->getFullCondition());
    port->connectAddress(m_address.readPort());
    return port;
}

template<class Word>
void Memory<Word>::setup(size_t numWords, const Word& word) {
    // A handle can be set up once; a second call is a design error and leaves the first memory in
    // place.
    TSVL_DESIGN_CHECK(m_memoryNode == nullptr);
    checkSize(numWords, word.width(), MAX_SIZE);
    m_numWords = numWords;
    m_wordSize = word.width();

    // The area must be entered before the node is created, so that the node joins the group whose
    // settings are read below.
    const Area area("scl_memory", true);
    area.getNodeGroup()->getProperties()["word_width"] = m_wordSize;
    area.getNodeGroup()->getProperties()["num_words"] = m_numWords;

    m_memoryNode = DesignScope::createNode<hlim::Node_Memory>();
    // The size has to be known before the type settings are applied, because the query to the
    // technology asks for it.
    m_memoryNode->setUndefinedPowerOnState(m_numWords * m_wordSize);
    applyTypeSettings();
    m_memoryNode->loadConfig();
}

template<class Word>
void Memory<Word>::applyTypeSettings() {
    hlim::NodeGroup* group = m_memoryNode->getGroup();
    const MemType type = group->config("type").as(MemType::DONT_CARE);
    // A configured latency takes the same path as one set by the design, and so is checked against
    // the technology. Without one, external memory gets only its type, as the technology cannot be
    // queried for it, and other types get the latency that the technology reports.
    if (const utils::YamlConfigTree readLatency = group->config("readLatency"); readLatency.isDefined())
        setType(type, readLatency.as<size_t>(), readLatency.placePrefix());
    else if (type == MemType::EXTERNAL)
        m_memoryNode->setType(type);
    else
        m_memoryNode->setType(type, queryCapabilities(type).totalReadLatency);
}

template<class Word>
void Memory<Word>::setType(MemType type, size_t readLatency, const std::string& origin) {
    hlim::NodeGroup* group = getNode()->getGroup();
    TSVL_DESIGN_CHECK(readLatency <= MAX_READ_LATENCY, origin + "The read latency " + std::to_string(readLatency) +
                                                           " of " + group->getInstancePath() + " is above " +
                                                           std::to_string(MAX_READ_LATENCY) + " cycles.");
    // External memory is exempt from the minimum, since the query would refuse it; only the upper
    // limit above applies.
    if (type != MemType::EXTERNAL) {
        const MemoryCapabilities::Choice c = queryCapabilities(type);
        TSVL_DESIGN_CHECK(readLatency >= c.totalReadLatency,
                          origin +
                              "The specified read latency is less than what the target device reports is necessary "
                              "for this kind of memory! The readLatency of " +
                              group->getInstancePath() + " is " + std::to_string(readLatency) + ", and " +
                              std::to_string(c.totalReadLatency) + " is needed.");
    }
    m_memoryNode->setType(type, readLatency);
    const std::string reason = "the design sets the type and read latency of " + group->getInstancePath() + " itself";
    // Keeps the group's settings in step with what the node has just been given.
    group->overrideSetting("type", type, reason);
    group->overrideSetting("readLatency", readLatency, reason);
}

template<class Word>
MemoryCapabilities::Choice Memory<Word>::queryCapabilities(MemType type) const {
    TSVL_DESIGN_CHECK(type != MemType::EXTERNAL, "Can't query the target device for properties of external memory!");
    const hlim::Node_Memory* node = getNode();
    // During setup there are no ports yet to take a depth from, so the full word count is
    // requested. Later queries use the depth the node reports, and may get another answer.
    const MemoryCapabilities::Request request{.size = node->getSize(),
                                              .maxDepth = node->getPorts().empty() ? m_numWords : node->getMaxDepth(),
                                              .sizeCategory = allowedSizeCategories(type)};

    // The technology reads settings of the group that asks, such as the choice of a memory block.
    const GroupScope ownGroup(node->getGroup());
    // ownGroup is still alive here, which keeps the memory's group current even when the query
    // comes long after setup has left its area.
    return Capabilities::selectForCurrentGroup(TechnologyScope::getCapabilities().getCap<MemoryCapabilities>(),
                                               request);
}

template<class Word>
void Memory<Word>::initZero() {
    hlim::Node_Memory* node = getNode();
    // Runs before the content is allocated. A memory between 2^30 and 2^34 bits passes setup but
    // cannot be zeroed.
    checkSize(m_numWords, m_wordSize, MAX_INITIALIZED_SIZE);
    node->setPowerOnState(parseBVec(0, BitWidth(node->getSize())));
    // The power-on state covers the whole memory, whereas the initialization data is a single
    // constant zero word that serves every address.
    node->setInitializationNetworkDataWidth(m_wordSize);
    node->connectInput(hlim::Node_Memory::Inputs::INITIALIZATION_DATA,
                       makeConstantNode(parseBVec(0, BitWidth(m_wordSize)), hlim::ConnectionType::BITVEC));
}

template<class Word>
void Memory<Word>::setName(std::string name) {
    hlim::NodeGroup* group = getNode()->getGroup();
    // The setting takes the name first, because the last step moves it away.
    group->overrideSetting("prefix", name, "the design names " + group->getInstancePath() + " itself");
    getNode()->setName(std::move(name));
}

template<class Word>
MemoryPortFactory<Word> Memory<Word>::operator[](const BVec& address) const {
    // No port is created yet, so an index that is neither read nor assigned adds no port to the
    // memory.
    return {getNode(), address, m_wordSize};
}

template<class Word>
hlim::Node_Memory* Memory<Word>::getNode() const {
    TSVL_DESIGN_CHECK(m_memoryNode != nullptr);
    return m_memoryNode;
}

// The member definitions are in this source file, so other sources can link only against the word
// types listed here. A further type needs an entry here, an extern declaration in the header and a
// place in the static_assert.
template class MemoryPortFactory<Bit>;
template class MemoryPortFactory<BVec>;
template class Memory<Bit>;
template class Memory<BVec>;

} // namespace tsvl
