/*
 * Implements single bits, which either have a BOOL node of their own or view one bit of a vector's
 * node. The type of the node or value decides on each access: a BOOL passes straight through,
 * while a vector is read by an extracting rewire and written by one that replaces the bit. A reset
 * value belongs to the Bit object, not to its node, and is carried along by copies and moves.
 */
#include "tsvl/frontend/Bit.h"

#include "tsvl/frontend/Literals.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl {

using hlim::ConnectionType;

BitDefaultValue::BitDefaultValue(const Bit& value) : m_nodePort(value.readPort()) {}

BitDefaultValue& BitDefaultValue::operator=(const Bit& value) {
    return *this = BitDefaultValue(value);
}

Bit::Bit() {
    createNode(connType());
}

Bit::Bit(const Bit& other) : Bit(other.readPort()) {
    m_resetValue = other.m_resetValue;
}

Bit::Bit(Bit&& other) : Bit() {
    *this = std::move(other);
}

Bit::Bit(const SignalReadPort& value) : Bit() {
    // Connects directly and not through `assign`, so no enclosing condition applies to this first
    // value.
    getNode()->connectInput(value);
}

Bit::Bit(const BitDefaultValue& defaultValue) : Bit() {
    *this = defaultValue;
}

Bit::Bit(hlim::Node_Signal* node, size_t offset, uint64_t initialScopeId)
    : ElementarySignal(node, initialScopeId), m_offset(offset) {}

Bit& Bit::operator=(const Bit& other) {
    m_resetValue = other.m_resetValue;
    assign(other.readPort());
    return *this;
}

Bit& Bit::operator=(Bit&& other) {
    m_resetValue = other.m_resetValue;
    takeOver(other);
    return *this;
}

Bit& Bit::operator=(const BitDefaultValue& defaultValue) {
    assignDefault(defaultValue.getNodePort());
    return *this;
}

void Bit::setResetValue(char v) {
    TSVL_CHECK(v == '1' || v == '0');
    m_resetValue = v == '1';
}

SignalReadPort Bit::readPort() const {
    return extractFrom(currentDriver());
}

SignalReadPort Bit::outPort() const {
    return extractFrom({getNode(), 0});
}

void Bit::assign(SignalReadPort value, bool ignoreConditions) {
    hlim::NodePort driver = value;
    if (const ConnectionType type = getNode()->getOutputConnectionType(0);
        type.interpretation != ConnectionType::BOOL) {
        const size_t offset = offsetWithin(type.width);
        // The node takes a whole vector as its driver, so the new bit is set into the present
        // value and its neighbours are kept.
        hlim::Node_Rewire* replacement = makeRewireNode({currentDriver(), value});
        replacement->setReplaceRange(offset);
        driver = {replacement, 0};
    }
    // `driver` has the node's type by now, so for a view the selection is between whole vectors.
    if (const ConditionalScope* scope = governingScope(ignoreConditions))
        driver = selectByCondition(*scope, makeSignalNode(currentDriver()), driver);
    getNode()->connectInput(driver);
}

SignalReadPort Bit::makeConstant(bool value) {
    return makeConstantNode(parseBit(value), ConnectionType::BOOL);
}

SignalReadPort Bit::makeConstant(char value) {
    return makeConstantNode(parseBit(value), ConnectionType::BOOL);
}

SignalReadPort Bit::extractFrom(hlim::NodePort value) const {
    const ConnectionType type = hlim::getOutputConnectionType(value);
    if (type.interpretation == ConnectionType::BOOL)
        return SignalReadPort(value);

    const size_t offset = offsetWithin(type.width);
    hlim::Node_Rewire* extraction = makeRewireNode({value});
    // The result must be a BOOL and not a vector of one bit, to match `connType`.
    extraction->changeOutputType(connType());
    extraction->setExtract(offset, 1);
    return SignalReadPort(extraction);
}

// The limit to `width - 1` makes `MSB_OFFSET` follow the vector: it means bit 3 of 4 bits, and bit
// 7 once they have grown to 8. A width of 0 is refused first, as the subtraction would wrap.
size_t Bit::offsetWithin(size_t width) const {
    TSVL_DESIGN_CHECK(width > 0, "A vector without bits has no top bit.");
    return std::min(m_offset, width - 1);
}

} // namespace tsvl
