/*
 * Connects, simulates and times a multiplexer with the selector on port 0 and data input i on port
 * i + 1. Connecting a data input sets the output type, whose width then governs the validity check
 * and the evaluation, so data must be connected before either runs. Evaluation copies the selected
 * input or, when the selector is not fully defined, merges the data inputs. The two delay methods
 * consider the selector first and then the data inputs in order, so the reported critical input
 * fits the estimated delay.
 */
#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"

#include "tsvl/hlim/coreNodes/DelayModel.h"
#include "tsvl/hlim/coreNodes/NameInference.h"
#include "tsvl/hlim/coreNodes/StateAccess.h"
#include "tsvl/hlim/coreNodes/WordKernels.h"

#include <span>

namespace tsvl::hlim {

namespace {

constexpr float ROUTING_DELAY_PER_SOURCE = 0.8f;
constexpr float DELAY_PER_FURTHER_INPUT = 0.3f;

SlowestBit findSlowestSelectorBit(const InputDelays& selector) {
    SlowestBit slowest{.input = {Node_Multiplexer::SELECTOR_PORT, 0}};
    slowest.considerAll(selector);
    return slowest;
}

} // namespace

void Node_Multiplexer::connectInput(size_t dataIndex, NodePort driver) {
    NodeIO::connectInput(dataPort(dataIndex), driver);
    // A null driver leaves the output with the type it had before.
    if (driver.node)
        setOutputConnectionType(0, hlim::getOutputConnectionType(driver));
}

std::string Node_Multiplexer::getTypeName() const {
    return "mux";
}

void Node_Multiplexer::assertValidity() const {
    for (size_t i = 0; i < getNumDataInputs(); ++i)
        checkInputWidth(*this, dataPort(i), getOutputConnectionType(0).width);
}

std::string Node_Multiplexer::getInputName(size_t inputPort) const {
    return inputPort == SELECTOR_PORT ? "select" : "in_" + std::to_string(inputPort - 1);
}

std::unique_ptr<BaseNode> Node_Multiplexer::cloneUnconnected() const {
    return makeClone(getNumDataInputs());
}

void Node_Multiplexer::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                        const size_t* inputOffsets, const size_t* outputOffsets) const {
    const size_t width = getOutputConnectionType(0).width;
    // Without a selector the output is undefined even where the data inputs agree.
    if (inputOffsets[SELECTOR_PORT] == UNCONNECTED_OFFSET)
        return makeUndefined(state, outputOffsets[0], width);

    const ConnectionType& selectorType = getDriverConnType(SELECTOR_PORT);
    TSVL_CHECK(selectorType.width <= 64, "Multiplexer with more than 64 bit selector not possible!");
    const kernel::Word selector = readWord(state, inputOffsets[SELECTOR_PORT], selectorType.width);
    const std::span data(inputOffsets + dataPort(0), getNumDataInputs());
    // An empty data list must leave here too, because the merge below reads data[0]. An index past
    // the end becomes UNCONNECTED_OFFSET: with three inputs, selector value 3 selects nothing.
    if (selector.defined == utils::bitMask(selectorType.width) || data.empty())
        return copyInput(state, outputOffsets[0],
                         selector.value < data.size() ? data[selector.value] : UNCONNECTED_OFFSET, width);

    // Merges all data inputs, even those that the defined selector bits rule out. For inputs 1100
    // and 1010, bits 3 and 0 agree and stay defined as 1 and 0, while bits 2 and 1 become
    // undefined.
    writeWords(state, outputOffsets[0], width, [&](size_t bit, size_t count) {
        kernel::Word result = readWord(state, data[0], count, bit);
        for (const size_t other : data.subspan(1))
            result = kernel::agree(result, readWord(state, other, count, bit));
        return result;
    });
}

std::string Node_Multiplexer::attemptInferOutputName(size_t) const {
    std::string_view longest;
    for (size_t i = 0; i < getNumDataInputs(); ++i) {
        const NodePort driver = getDriver(dataPort(i));
        if (driver.node && !outputIsDependency(driver) && driver.node->getName().size() > longest.size())
            longest = driver.node->getName();
    }
    return withNextNumberedSuffix(longest, "_mux");
}

void Node_Multiplexer::estimateSignalDelay(SignalDelay& sigDelay) {
    const std::vector<InputDelays> inDelays = getAllInputDelays(sigDelay, *this);
    const std::span<float> output = getOutputDelays(sigDelay, *this);
    TSVL_CHECK(inDelays.size() >= 2);

    const InputDelays& selector = inDelays[SELECTOR_PORT];
    // Four data inputs and a two-bit selector give (4 + 2) * 0.8 = 4.8 for routing and 3 * 0.3 =
    // 0.9 for selection, so an output bit comes 5.7 after its slowest source.
    const float routing = float(getNumDataInputs() + selector.size()) * ROUTING_DELAY_PER_SOURCE;
    const float selection = float(getNumDataInputs() - 1) * DELAY_PER_FURTHER_INPUT;
    const SlowestBit slowestSelectorBit = findSlowestSelectorBit(selector);
    for (size_t bit = 0; bit < output.size(); ++bit) {
        SlowestBit slowest = slowestSelectorBit;
        for (const InputDelays& data : std::span(inDelays).subspan(dataPort(0)))
            slowest.consider(data, bit);
        output[bit] = slowest.delay + routing + selection;
    }
}

CriticalInput Node_Multiplexer::estimateSignalDelayCriticalInput(SignalDelay& sigDelay, size_t,
                                                                 size_t outputBit) const {
    // Routing and selection add the same amount to each candidate, so the comparison can do
    // without them.
    SlowestBit slowest = findSlowestSelectorBit({sigDelay, *this, SELECTOR_PORT});
    for (size_t i = 0; i < getNumDataInputs(); ++i)
        slowest.consider({sigDelay, *this, dataPort(i)}, outputBit);
    return slowest.input;
}

} // namespace tsvl::hlim
