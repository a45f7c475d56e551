/*
 * Orders ports and answers questions about an output by asking the node that owns it.
 */
#include "tsvl/hlim/NodePort.h"

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

// Serials instead of addresses make the order repeatable between runs that create their nodes in
// the same sequence. The port decides only within one node.
std::strong_ordering NodePort::operator<=>(const NodePort& other) const {
    return node == other.node ? port <=> other.port : serialOf(node) <=> serialOf(other.node);
}

const ConnectionType& getOutputConnectionType(NodePort output) {
    return output.node->getOutputConnectionType(output.port);
}

size_t getOutputWidth(NodePort output) {
    return getOutputConnectionType(output).width;
}

bool outputIsBVec(NodePort output) {
    return getOutputConnectionType(output).interpretation == ConnectionType::BITVEC;
}

bool outputIsDependency(NodePort output) {
    return getOutputConnectionType(output).interpretation == ConnectionType::DEPENDENCY;
}

} // namespace tsvl::hlim
