/*
 * Replaces a placeholder group by a vendor's clock buffer in the exported design. The pattern
 * finds the group by its name, has the derived class create the buffer, and wires it between the
 * signal that enters the group and the one that leaves it.
 */
#include "tsvl/scl/arch/general/ClockBuffer.h"

#include "tsvl/frontend/NodeGroupIO.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::scl::arch {

void ClockBuffer::connectInput(hlim::NodePort driver) {
    if (driver.node) {
        // The type is settled before the connection is made, because consumers of the output rely
        // on it.
        const hlim::ConnectionType paramType = driver.node->getOutputConnectionType(driver.port);
        const hlim::ConnectionType myType = getOutputConnectionType(0);
        if (!getDirectlyDriven(0).empty())
            TSVL_CHECK(paramType == myType, "The connection type of a node that is driving other nodes can not change");
        setOutputConnectionType(0, paramType);
    }
    NodeIO::connectInput(0, driver);
}

std::string ClockBuffer::attemptInferOutputName(size_t) const {
    // A driver "clk" gives "clk_global"; without a driver or its name there is nothing to derive.
    const hlim::BaseNode* driver = getDriver(0).node;
    return driver && !driver->getName().empty() ? driver->getName() + "_global" : std::string();
}

bool ClockBufferPattern::scopedAttemptApply(hlim::NodeGroup* nodeGroup) const {
    if (nodeGroup->getName() != "scl_globalBuffer")
        return false;

    NodeGroupIO io(nodeGroup);
    const auto input = io.inputBits.find("globalBufferPlaceholder");
    // Without the placeholder input no buffer is built, yet the group counts as handled.
    if (input == io.inputBits.end())
        return true;
    TSVL_CHECK(io.outputBits.contains("globalBufferPlaceholder"), m_missingOutputHint);

    ClockBuffer* buffer = createBuffer();
    buffer->connectInput(input->second);
    exportOverride(io.outputBits.at(input->first), buffer->getOutputBit(0));
    return true;
}

} // namespace tsvl::scl::arch
