/*
 * Implements what signals share: reading the current driver of their node, widening it, naming it
 * and replacing it. Names, defaults and export overrides wrap the current value in a new node and
 * assign that back, so later reads pass through it. For conditional assignments, governingScope()
 * decides whether a condition applies and selectByCondition() builds the multiplexer.
 * NormalizedWidthOperands prepares the operands of binary operators through
 * SignalReadPort::expand().
 */
#include "tsvl/frontend/Signal.h"

#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/hlim/Attributes.h"
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/hlim/supportNodes/Node_Default.h"
#include "tsvl/hlim/supportNodes/Node_ExportOverride.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl {

using hlim::ConnectionType;

SignalReadPort SignalReadPort::expand(BitWidth newWidth, ConnectionType::Interpretation interpretation) const {
    const ConnectionType type = hlim::getOutputConnectionType(*this);
    const size_t width = newWidth.bits();
    TSVL_DESIGN_CHECK(type.width <= width, "signal width cannot be implicitly decreased");
    TSVL_DESIGN_CHECK(type.width == width || expansionPolicy != Expansion::none,
                      "missmatching operands size and no expansion policy specified");

    const ConnectionType newType{interpretation, width};
    // Equal width alone is not enough to return early. A BOOL that is wanted as a vector of one
    // bit still needs the rewire node to change its interpretation.
    if (newType == type)
        return *this;

    hlim::Node_Rewire* rewire = makeWideningNode(*this, width);
    rewire->changeOutputType(newType);
    const hlim::NodePort signal = makeSignalNode({rewire, 0});
    // The widened value keeps the name and, below, the policy of its source, so it can be widened
    // again.
    signal.node->setName(node->getName());
    return SignalReadPort(signal, expansionPolicy);
}

ElementarySignal::ElementarySignal()
    : m_initialScopeId(ConditionalScope::get() ? ConditionalScope::get()->getId() : 0) {}

ElementarySignal::ElementarySignal(hlim::Node_Signal* node, uint64_t initialScopeId)
    : m_node(node), m_initialScopeId(initialScopeId) {}

ElementarySignal::~ElementarySignal() = default;

bool ElementarySignal::valid() const {
    return m_node != nullptr;
}

std::string_view ElementarySignal::getName() const {
    const hlim::BaseNode* driver = getNode()->getDriver(0).node;
    // Only a signal node counts, since that is where setName() puts the name.
    return hlim::isNode<hlim::Node_Signal>(driver) ? driver->getName() : std::string_view();
}

void ElementarySignal::setName(std::string name) {
    const SignalReadPort named = makeSignalNode(readPort());
    named.node->setName(std::move(name));
    // Conditions are ignored because the value stays the same. A multiplexer would otherwise
    // become the driver, and getName() would no longer find the name.
    assign(named, true);
}

void ElementarySignal::setAttrib(hlim::SignalAttributes attributes) {
    const hlim::NodePort value = readPort();
    auto* node = DesignScope::createNode<hlim::Node_Attributes>();
    node->getAttribs() = std::move(attributes);
    node->connectInput(value);
}

void ElementarySignal::moveToSignalGroup(hlim::SignalGroup* group) {
    getNode()->moveToSignalGroup(group);
}

void ElementarySignal::createNode(ConnectionType type) {
    TSVL_CHECK(!m_node);
    m_node = DesignScope::createNode<hlim::Node_Signal>();
    m_node->setConnectionType(type);
}

hlim::Node_Signal* ElementarySignal::getNode() const {
    TSVL_DESIGN_CHECK(m_node != nullptr);
    return m_node;
}

hlim::NodePort ElementarySignal::currentDriver() const {
    const hlim::NodePort driver = getNode()->getDriver(0);
    return driver.node ? driver : hlim::NodePort{getNode(), 0};
}

const ConditionalScope* ElementarySignal::governingScope(bool ignoreConditions) const {
    const ConditionalScope* scope = ConditionalScope::get();
    // A signal made in the current scope carries that scope's id and is assigned unconditionally.
    // One made in scope 3 and assigned in scope 5 depends on the condition of scope 5.
    return !ignoreConditions && scope && m_initialScopeId < scope->getId() ? scope : nullptr;
}

hlim::NodePort ElementarySignal::selectByCondition(const ConditionalScope& scope, hlim::NodePort oldValue,
                                                   hlim::NodePort newValue) {
    auto* multiplexer = DesignScope::createNode<hlim::Node_Multiplexer>(2);
    // Input 0 is selected while the condition is false, so the old value has to be connected here.
    multiplexer->connectInput(0, oldValue);
    multiplexer->connectInput(1, newValue);
    multiplexer->connectSelector(scope.getFullCondition());
    multiplexer->setConditionId(scope.getId());
    return {multiplexer, 0};
}

void ElementarySignal::takeOver(ElementarySignal& other) {
    // A signal that was driven with its own final value would lose the value it has.
    if (&other == this || !other.valid())
        return;
    assign(other.readPort());
    // This has to come second. If `other` were redirected first, it would read as the output of
    // this signal, which would then drive itself.
    other.assign(outPort());
}

void ElementarySignal::assignDefault(hlim::NodePort defaultValue) {
    const hlim::NodePort value = readPort();
    auto* node = DesignScope::createNode<hlim::Node_Default>();
    node->connectInput(value);
    node->connectDefault(defaultValue);
    assign(SignalReadPort(node));
}

NormalizedWidthOperands::NormalizedWidthOperands(const ElementarySignal& l, const ElementarySignal& r)
    : lhs(l.readPort()), rhs(r.readPort()) {
    const BitWidth width(std::max(hlim::getOutputWidth(lhs), hlim::getOutputWidth(rhs)));
    const bool anyBit =
        l.connType().interpretation == ConnectionType::BOOL || r.connType().interpretation == ConnectionType::BOOL;
    // A bit and a vector of one bit meet as BOOL. A bit and a vector of 8 bits meet as vectors of
    // 8 bits, which requires an expansion policy on the bit.
    const auto interpretation = width == 1_b && anyBit ? ConnectionType::BOOL : ConnectionType::BITVEC;
    lhs = lhs.expand(width, interpretation);
    rhs = rhs.expand(width, interpretation);
}

void exportOverride(ElementarySignal& signal, const ElementarySignal& exportValue) {
    const hlim::NodePort simulated = signal.readPort();
    const hlim::NodePort exported = exportValue.readPort();
    auto* node = DesignScope::createNode<hlim::Node_ExportOverride>();
    node->connectInput(simulated);
    node->connectOverride(exported);
    // Only reads made from here on see the override node; ports that were read earlier still lead
    // to the plain value.
    signal.assign(SignalReadPort(node));
}

} // namespace tsvl
