/*
 * Presents a component described by a static table as an external node of the circuit. The
 * constructor sizes the clocks, inputs and outputs after the table, and the accessors check each
 * index and signal kind against it before they touch the node. An input can be driven by a signal
 * or by a clock's reset but not by both, which is checked again whenever a bit is connected or a
 * reset port is named.
 */
#include "tsvl/scl/arch/general/VendorPrimitive.h"

#include "tsvl/utils/Text.h"

#include <algorithm>

namespace tsvl::scl::arch {

namespace {

// An index beyond the table is of neither kind, so the callers report it as a design error instead
// of reading past the list.
bool isOfKind(std::span<const PrimitivePort> ports, size_t index, PrimitivePort::Kind kind) {
    return index < ports.size() && ports[index].kind == kind;
}

std::string nameOf(std::span<const PrimitivePort> ports, size_t index) {
    return index < ports.size() ? std::string(ports[index].name) : std::string();
}

} // namespace

VendorPrimitive::VendorPrimitive(const PrimitiveDesc& desc) : m_desc(desc) {
    setName(std::string(desc.componentName));
    m_libraryName = desc.libraryName;
    m_packageName = desc.packageName;

    resizeClocks(desc.clockPorts.size());
    m_clockPortNames = std::vector<std::string>(desc.clockPorts.begin(), desc.clockPorts.end());
    // One name for each clock slot, empty until `setResetPort` fills it.
    m_resetPortNames.resize(desc.clockPorts.size());

    resizeInputs(desc.inputs.size());
    resizeOutputs(desc.outputs.size());
    for (size_t output = 0; output < desc.outputs.size(); ++output)
        if (desc.outputs[output].kind == PrimitivePort::BIT)
            setOutputConnectionType(output, {hlim::ConnectionType::BOOL, 1});
        else
            setOutputWidth(output, 0);
}

void VendorPrimitive::connectInput(size_t input, const Bit& bit) {
    if (!isOfKind(m_desc.inputs, input, PrimitivePort::BIT))
        TSVL_DESIGN_FAIL("Trying to connect bit to bvec input of " + std::string(m_desc.typeName) + '!');
    // The qualified call is needed because the overloads here hide the base's function of the same
    // name.
    NodeIO::connectInput(input, bit.readPort());
    checkSingleDriver();
}

void VendorPrimitive::connectInput(size_t input, const BVec& bvec) {
    if (!isOfKind(m_desc.inputs, input, PrimitivePort::VECTOR))
        TSVL_DESIGN_FAIL("Trying to connect bvec to bit input of " + std::string(m_desc.typeName) + '!');
    NodeIO::connectInput(input, bvec.readPort());
}

Bit VendorPrimitive::getOutputBit(size_t output) {
    if (!isOfKind(m_desc.outputs, output, PrimitivePort::BIT))
        TSVL_DESIGN_FAIL("Trying to connect bit from bvec output of " + std::string(m_desc.typeName) + '!');
    return Bit(SignalReadPort(hlim::NodePort{this, output}));
}

// The width should be set by then: the vector is made from the output as it is now, and that has 0
// bits after construction.
BVec VendorPrimitive::getOutputBVec(size_t output) {
    if (!isOfKind(m_desc.outputs, output, PrimitivePort::VECTOR))
        TSVL_DESIGN_FAIL("Trying to connect bvec from bit output of " + std::string(m_desc.typeName) + '!');
    return BVec(SignalReadPort(hlim::NodePort{this, output}));
}

std::string VendorPrimitive::getInputName(size_t inputPort) const {
    return nameOf(m_desc.inputs, inputPort);
}

std::string VendorPrimitive::getOutputName(size_t outputPort) const {
    return nameOf(m_desc.outputs, outputPort);
}

std::string VendorPrimitive::attemptInferOutputName(size_t outputPort) const {
    // An instance named "ram" with an output "q" suggests "ram_q".
    return getName() + '_' + getOutputName(outputPort);
}

void VendorPrimitive::setOutputWidth(size_t output, size_t width) {
    setOutputConnectionType(output, {hlim::ConnectionType::BITVEC, width});
}

// Stored as decimal text. Setting a name again, with a number or a text, replaces its value.
void VendorPrimitive::setGeneric(const std::string& name, uint64_t value) {
    m_genericParameters[name] = std::to_string(value);
}

void VendorPrimitive::setGeneric(const std::string& name, std::string_view text) {
    // A VHDL string literal can not contain control characters, so quoting alone would not make
    // such a text valid.
    TSVL_DESIGN_CHECK(!utils::hasControlCharacter(text), "The generic " + name + " of " + getTypeName() +
                                                             " can not hold the control characters in \"" +
                                                             std::string(text) + "\".");
    m_genericParameters[name] = utils::quoteVhdl(text);
}

void VendorPrimitive::setResetPort(size_t slot, const std::string& name) {
    // If two slots name the same port, the first keeps it and the second slot's name stays as it
    // was. `slot` must be one of the table's clock slots, as the index is not checked.
    if (!isResetPort(name))
        m_resetPortNames[slot] = name;
    checkSingleDriver();
}

bool VendorPrimitive::isResetPort(std::string_view name) const {
    return std::ranges::count(m_resetPortNames, name) != 0;
}

// Called from both sides, as either the signal or the reset may come first. It runs after the
// change, so that the new driver or name is seen, and goes over all inputs because a reset port is
// known only by its name.
void VendorPrimitive::checkSingleDriver() const {
    for (size_t input = 0; input < m_desc.inputs.size(); ++input)
        TSVL_DESIGN_CHECK(!getDriver(input).node || !isResetPort(m_desc.inputs[input].name),
                          "The port " + getInputName(input) + " of " + getTypeName() +
                              " can not be driven by both a signal and a clock's reset.");
}

} // namespace tsvl::scl::arch
