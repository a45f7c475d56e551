/*
 * Builds an output from a list of ranges, each copying part of an input or supplying constant
 * bits, with the first range at the lowest output bits. The setters replace the list through
 * setOp, which makes the output width follow it; those that read driver widths need their inputs
 * connected first. Evaluation and both delay methods walk the list in the same order and must
 * agree on it. The optimization removes empty ranges and inputs without changing the output bits.
 */
#include "tsvl/hlim/coreNodes/Node_Rewire.h"

#include "tsvl/hlim/coreNodes/DelayModel.h"
#include "tsvl/hlim/coreNodes/NameInference.h"
#include "tsvl/hlim/coreNodes/StateAccess.h"

#include <algorithm>

namespace tsvl::hlim {

namespace {

// An empty range reads nothing, so its input index and offset are not used to access an input.
bool readsInput(const OutputRange& range) {
    return range.source == OutputRange::INPUT && range.subwidth != 0;
}

} // namespace

void Node_Rewire::connectInput(size_t inputPort, NodePort driver) {
    NodeIO::connectInput(inputPort, driver);
    updateConnectionType();
}

void Node_Rewire::changeOutputType(ConnectionType type) {
    m_desiredConnectionType = type;
    updateConnectionType();
}

void Node_Rewire::updateConnectionType() {
    // The desired type contributes its interpretation; the width comes from the ranges, whatever
    // width changeOutputType was given.
    setOutputConnectionType(0, {m_desiredConnectionType.interpretation, m_rewireOperation.getWidth()});
}

void Node_Rewire::setOp(RewireOperation operation) {
    m_rewireOperation = std::move(operation);
    updateConnectionType();
}

void Node_Rewire::setExtract(size_t offset, size_t count) {
    TSVL_DESIGN_CHECK(getNumInputPorts() == 1);
    setOp(RewireOperation().addInput(0, offset, count));
}

// Input 0 ends up lowest: widths 3 and 5 give output bits 0 to 2 from input 0 and 3 to 7 from
// input 1. The widths are fixed at the time of the call.
void Node_Rewire::setConcat() {
    RewireOperation operation;
    for (size_t i = 0; i < getNumInputPorts(); ++i) {
        const NodePort driver = getDriver(i);
        TSVL_CHECK(driver.node);
        operation.ranges.push_back({getOutputWidth(driver), OutputRange::INPUT, i, 0});
    }
    setOp(std::move(operation));
}

void Node_Rewire::setReplaceRange(size_t offset) {
    TSVL_CHECK(getNumInputPorts() == 2);
    const ConnectionType& type0 = getDriverConnType(0);
    const ConnectionType& type1 = getDriverConnType(1);
    TSVL_CHECK(type0.width >= type1.width + offset);

    const size_t end = offset + type1.width;
    // Replacing 4 bits at offset 2 of an 8-bit input takes bits 0 and 1 of input 0, the 4 bits of
    // input 1, then bits 6 and 7 of input 0. The check above keeps the last width, here 8 - 6,
    // from wrapping around.
    setOp(RewireOperation().addInput(0, 0, offset).addInput(1, 0, type1.width).addInput(0, end, type0.width - end));
}

void Node_Rewire::setPadTo(size_t width, OutputRange::Source padding) {
    TSVL_CHECK(getNumInputPorts() == 1);
    const size_t inputWidth = getDriverConnType(0).width;

    RewireOperation operation;
    // The minimum makes this a truncation as well: 8 bits padded to 5 keep bits 0 to 4, while 3
    // bits padded to 5 get 2 constant bits on top.
    operation.addInput(0, 0, std::min(inputWidth, width));
    if (inputWidth < width)
        operation.addConstant(padding, width - inputWidth);
    setOp(std::move(operation));
}

void Node_Rewire::setSignExtendTo(size_t width) {
    TSVL_CHECK(getNumInputPorts() == 1);
    const ConnectionType& type0 = getDriverConnType(0);
    // An empty input has no sign bit, and the width - 1 below would wrap around.
    TSVL_DESIGN_CHECK(type0.width > 0);

    RewireOperation operation;
    operation.addInput(0, 0, std::min(type0.width, width));
    // Each added bit is a range of its own that reads the top bit again: 4 bits extended to 6 take
    // bits 0 to 3, 3 and 3. For a smaller target the loop does not run.
    for (size_t bit = type0.width; bit < width; ++bit)
        operation.addInput(0, type0.width - 1, 1);
    setOp(std::move(operation));
}

bool Node_Rewire::isNoOp() const {
    if (getNumInputPorts() == 0 || !getDriver(0).node || getOutputConnectionType(0) != getDriverConnType(0))
        return false;

    size_t offset = 0;
    // The ranges must read input 0 from bit 0 on without a gap, but may be split: bits 0 to 3
    // followed by 4 to 7 still pass an 8-bit input through. Even an empty range from another
    // source makes the answer false, so optimize can turn a rewire into a recognized no-op.
    for (const OutputRange& range : m_rewireOperation.ranges) {
        if (range.source != OutputRange::INPUT || range.inputIdx != 0 || range.inputOffset != offset)
            return false;
        offset += range.subwidth;
    }
    const size_t outWidth = getOutputConnectionType(0).width;
    TSVL_CHECK(offset == outWidth);
    return true;
}

void Node_Rewire::optimize() {
    // This must come before dropEmptyInputs, which holds pointers into the list while it works.
    std::erase_if(m_rewireOperation.ranges, [](const OutputRange& range) { return range.subwidth == 0; });
    dropEmptyInputs();
}

void Node_Rewire::dropEmptyInputs() {
    // A range on an empty input is a fault that assertValidity reports; it must not come to read another input instead.
    std::vector<std::vector<OutputRange*>> readers(getNumInputPorts());
    for (OutputRange& range : m_rewireOperation.ranges)
        if (readsInput(range) && range.inputIdx < readers.size())
            readers[range.inputIdx].push_back(&range);

    // Port 0 stays even if it is empty. A removed port is filled with the last input, and the
    // index does not advance, so the input moved there is examined next. With port 1 of four
    // empty, input 3 moves to port 1 and its ranges are renumbered from 3 to 1.
    for (size_t port = 1; port < getNumInputPorts();) {
        const NodePort driver = getDriver(port);
        if (!driver.node || getOutputWidth(driver) != 0 || !readers[port].empty()) {
            ++port;
            continue;
        }
        const size_t last = getNumInputPorts() - 1;
        // The last driver must be moved before the resize drops its port. If the port is itself
        // the last, the move changes nothing and the resize removes it.
        NodeIO::connectInput(port, getDriver(last));
        resizeInputs(last);
        readers[port].swap(readers[last]);
        for (OutputRange* range : readers[port])
            range->inputIdx = port;
    }
}

std::string Node_Rewire::getTypeName() const {
    size_t bit = 0;
    return m_rewireOperation.isBitExtract(bit) ? "bit " + std::to_string(bit) : "Rewire";
}

void Node_Rewire::assertValidity() const {
    for (const OutputRange& range : m_rewireOperation.ranges) {
        if (!readsInput(range))
            continue;
        TSVL_CHECK(range.inputIdx < getNumInputPorts());
        // Without this check the sum below could wrap around to a small width and let a range far
        // outside the input pass.
        TSVL_CHECK(range.inputOffset <= SIZE_MAX - range.subwidth);
        checkInputWidth(*this, range.inputIdx, range.inputOffset + range.subwidth);
    }
}

std::string Node_Rewire::getInputName(size_t inputPort) const {
    return "in_" + std::to_string(inputPort);
}

std::unique_ptr<BaseNode> Node_Rewire::cloneUnconnected() const {
    auto clone = makeClone(getNumInputPorts());
    clone->m_desiredConnectionType = m_desiredConnectionType;
    clone->m_rewireOperation = m_rewireOperation;
    return clone;
}

void Node_Rewire::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                   const size_t* inputOffsets, const size_t* outputOffsets) const {
    size_t offset = outputOffsets[0];
    for (const OutputRange& range : m_rewireOperation.ranges) {
        // Constant bits are filled as defined, with 1 for CONST_ONE and 0 for the other constant
        // sources. An empty input range also goes to the fill, with a width of 0.
        if (readsInput(range))
            copyInput(state, offset, inputOffsets[range.inputIdx], range.subwidth, range.inputOffset);
        else
            fillRange(state, offset, range.subwidth, {range.source == OutputRange::CONST_ONE, 1});
        offset += range.subwidth;
    }
}

std::string Node_Rewire::attemptInferOutputName(size_t outputPort) const {
    if (size_t bit = 0; m_rewireOperation.isBitExtract(bit)) {
        const std::string name = getDriverName(*this, 0);
        return name.empty() ? name : name + "_bit_" + std::to_string(bit);
    }

    // With nothing but dependencies to join, the empty text is no refusal.
    const std::string joined = BaseNode::attemptInferOutputName(outputPort);
    // An empty text is accepted when the inputs are all dependencies, which gives "_rewired". One
    // unconnected input or one ordinary driver among them means that no name can be inferred.
    if (joined.empty())
        for (size_t i = 0; i < getNumInputPorts(); ++i)
            if (!getDriver(i).node || !outputIsDependency(getDriver(i)))
                return {};
    return joined + "_rewired";
}

void Node_Rewire::estimateSignalDelay(SignalDelay& sigDelay) {
    const std::vector<InputDelays> inDelays = getAllInputDelays(sigDelay, *this);
    auto output = getOutputDelays(sigDelay, *this).begin();
    // Rewiring adds no delay: an output bit is as late as the input bit it copies, and a constant
    // bit is there at 0. The ranges together must be as wide as the output, since the iterator
    // runs on from one range to the next.
    for (const OutputRange& range : m_rewireOperation.ranges)
        for (size_t bit = 0; bit < range.subwidth; ++bit)
            *output++ = readsInput(range) ? inDelays.at(range.inputIdx)[range.inputOffset + bit] : 0.0f;
}

CriticalInput Node_Rewire::estimateSignalDelayCriticalInput(SignalDelay&, size_t, size_t outputBit) const {
    size_t bit = outputBit;
    for (const OutputRange& range : m_rewireOperation.ranges) {
        // With ranges of 3 and 4 bits, output bit 5 skips the first and becomes bit 2 of the
        // second, which is added to that range's input offset. A constant bit has no critical
        // input.
        if (bit < range.subwidth)
            return readsInput(range) ? CriticalInput{range.inputIdx, range.inputOffset + bit} : CriticalInput{};
        bit -= range.subwidth;
    }
    TSVL_FAIL("The rewire has no output bit " + std::to_string(outputBit) + '!');
}

} // namespace tsvl::hlim
