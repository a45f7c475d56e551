#pragma once

#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {

inline constexpr const char* ADDRESS_COMPARE_COMMENT = "Compare read and write addr for conflicts";

[[nodiscard]] inline NodePort addressOf(const Node_MemPort* port) {
    return port->getDriver(Node_MemPort::Inputs::address);
}

[[nodiscard]] inline NodePort writeDataOf(const Node_MemPort* port) {
    return port->getDriver(Node_MemPort::Inputs::wrData);
}

/// Empty for a port that reads in every cycle.
[[nodiscard]] inline NodePort readEnableOf(const Node_MemPort* port) {
    return port->getDriver(Node_MemPort::Inputs::enable);
}

/// The lowering treats the two enables of a write port as one. Empty for a port that writes in every cycle.
[[nodiscard]] inline NodePort writeEnableOf(const Node_MemPort* port) {
    const NodePort enableDriver = port->getNonSignalDriver(Node_MemPort::Inputs::enable);
    const NodePort wrEnableDriver = port->getNonSignalDriver(Node_MemPort::Inputs::wrEnable);
    TSVL_CHECK(enableDriver == wrEnableDriver);
    return port->getDriver(Node_MemPort::Inputs::enable);
}

inline void setWriteEnable(Node_MemPort* port, NodePort enable) {
    port->connectEnable(enable);
    port->connectWrEnable(enable);
}

} // namespace tsvl::hlim
