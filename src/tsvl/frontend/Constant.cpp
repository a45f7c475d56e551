/*
 * Builds constant vectors: the integer and undefined forms each make a bit state and hand it to
 * the first overload, which creates the node and names it unless the name is empty.
 */
#include "tsvl/frontend/Constant.h"

#include "tsvl/frontend/Literals.h"
#include "tsvl/frontend/NodeBuilders.h"

namespace tsvl {

BVec constBVec(sim::BitVectorState value, std::string_view name) {
    const SignalReadPort constant = makeConstantNode(std::move(value), hlim::ConnectionType::BITVEC);
    if (!name.empty())
        constant.node->setName(std::string(name));
    return BVec(constant);
}

BVec constBVec(uint64_t value, BitWidth width, std::string_view name) {
    return constBVec(parseBVec(value, width), name);
}

BVec undefinedBVec(BitWidth width, std::string_view name) {
    return constBVec(sim::BitVectorState(width.bits()), name);
}

} // namespace tsvl
