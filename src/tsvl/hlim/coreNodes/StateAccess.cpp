/*
 * Compares the width of an input's direct driver with the bits a simulation hook will read, and
 * names node and input when it falls short.
 */
#include "tsvl/hlim/coreNodes/StateAccess.h"

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

void checkInputWidth(const BaseNode& node, size_t inputPort, size_t bitsRead) {
    const NodePort driver = node.getDriver(inputPort);
    // Signals that lead back to no real driver count as unconnected, however narrow they are.
    if (!driver.node || getOutputWidth(driver) >= bitsRead || !node.getNonSignalDriver(inputPort).node)
        return;
    TSVL_FAIL("Node " + std::to_string(node.getId()) + " (" + node.getTypeName() + ") reads " +
              std::to_string(bitsRead) + " bits of its input " + node.getInputName(inputPort) + ", which has only " +
              std::to_string(getOutputWidth(driver)) + '!');
}

} // namespace tsvl::hlim
