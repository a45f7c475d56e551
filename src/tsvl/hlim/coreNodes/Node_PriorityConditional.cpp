/*
 * Wires, checks and simulates a priority chain with the default on port 0, followed by one
 * condition and value pair for each choice. Values are connected through connectValue, which also
 * sets the output type. Evaluation walks the choices by index, so the order of the ports is the
 * priority. The values must share one width, since whichever is chosen is copied with the output's
 * width.
 */
#include "tsvl/hlim/coreNodes/Node_PriorityConditional.h"

#include "tsvl/hlim/coreNodes/StateAccess.h"

namespace tsvl::hlim {

void Node_PriorityConditional::connectDefault(NodePort value) {
    connectValue(DEFAULT_PORT, value);
}

void Node_PriorityConditional::addInput(NodePort condition, NodePort value) {
    // The count follows from the number of ports, so it must be read before the resize. With two
    // choices there are 5 ports; the new choice 2 takes ports 5 and 6, which makes 7.
    const size_t choice = getNumChoices();
    resizeInputs(valuePort(choice) + 1);
    connectInput(choice, condition, value);
}

void Node_PriorityConditional::connectInput(size_t choice, NodePort condition, NodePort value) {
    NodeIO::connectInput(conditionPort(choice), condition);
    connectValue(valuePort(choice), value);
}

void Node_PriorityConditional::connectValue(size_t inputPort, NodePort value) {
    NodeIO::connectInput(inputPort, value);
    setOutputConnectionType(0, getDriverConnType(inputPort));
}

void Node_PriorityConditional::disconnectInput(size_t choice) {
    NodeIO::disconnectInput(conditionPort(choice));
    NodeIO::disconnectInput(valuePort(choice));
}

std::string Node_PriorityConditional::getTypeName() const {
    return "PrioConditional";
}

void Node_PriorityConditional::assertValidity() const {
    const size_t width = getOutputConnectionType(0).width;
    checkInputWidth(*this, DEFAULT_PORT, width);
    for (size_t choice = 0; choice < getNumChoices(); ++choice) {
        checkInputWidth(*this, conditionPort(choice), 1);
        checkInputWidth(*this, valuePort(choice), width);
    }
}

std::string Node_PriorityConditional::getInputName(size_t inputPort) const {
    if (inputPort == DEFAULT_PORT)
        return "default";
    // Ports 3 and 4 both give choice 1, as 3 / 2 rounds down; port 3 is its condition and port 4
    // its value.
    const size_t choice = (inputPort - 1) / 2;
    return (inputPort == conditionPort(choice) ? "condition_" : "value_") + std::to_string(choice);
}

std::unique_ptr<BaseNode> Node_PriorityConditional::cloneUnconnected() const {
    return makeClone();
}

void Node_PriorityConditional::simulateEvaluate(sim::SimulatorCallbacks&, sim::BitVectorState& state, const size_t*,
                                                const size_t* inputOffsets, const size_t* outputOffsets) const {
    const size_t width = getOutputConnectionType(0).width;
    for (size_t choice = 0; choice < getNumChoices(); ++choice) {
        const kernel::Word condition = readWord(state, inputOffsets[conditionPort(choice)], 1);
        // Definedness is tested first, because the value of an undefined bit means nothing.
        // Conditions 0, undefined, 1 give an undefined result although the third holds.
        if (!condition.defined)
            return makeUndefined(state, outputOffsets[0], width);
        if (condition.value)
            return copyInput(state, outputOffsets[0], inputOffsets[valuePort(choice)], width);
    }
    copyInput(state, outputOffsets[0], inputOffsets[DEFAULT_PORT], width);
}

} // namespace tsvl::hlim
