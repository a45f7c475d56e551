/*
 * Connects inputs of nodes that pass a value on, keeping output 0 on the type of the connected
 * driver. Both functions test the types before they touch the node, so a refused driver leaves its
 * connections and output type as they were.
 */
#include "tsvl/hlim/coreNodes/PortRules.h"

#include "tsvl/hlim/Node.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {

namespace {

void checkOutputCanTakeType(const BaseNode& node, const ConnectionType& paramType) {
    const ConnectionType& myType = node.getOutputConnectionType(0);
    if (!node.getDirectlyDriven(0).empty())
        TSVL_CHECK(paramType == myType, "The connection type of a node that is driving other nodes can not change");
}

} // namespace

void connectPassedOnInput(BaseNode& node, size_t inputPort, NodePort driver) {
    // A null driver skips the type handling: the output keeps its last type.
    if (driver.node) {
        checkOutputCanTakeType(node, getOutputConnectionType(driver));
        node.setOutputConnectionType(0, getOutputConnectionType(driver));
    }
    node.connectInput(inputPort, driver);
}

void connectAlternativeInput(BaseNode& node, size_t inputPort, NodePort driver, std::string_view mismatchHint) {
    // Works for ports 0 and 1 only.
    const NodePort other = node.getDriver(1 - inputPort);
    if (driver.node && other.node && getOutputConnectionType(driver) != getOutputConnectionType(other)) {
        // If the output has consumers and would have to change its type, that error is reported
        // rather than the mismatch.
        checkOutputCanTakeType(node, getOutputConnectionType(driver));
        utils::throwInternalError(
            __FILE__, __LINE__,
            "hlim::getOutputConnectionType(getDriver(0)) == hlim::getOutputConnectionType(getDriver(1))", mismatchHint);
    }
    connectPassedOnInput(node, inputPort, driver);
}

} // namespace tsvl::hlim
