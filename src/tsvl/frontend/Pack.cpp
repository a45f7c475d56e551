/*
 * Joins the bits of compound signals into one vector and splits them again, both by means of
 * rewire nodes. Packing connects the ports that earlier visits gathered, while unpacking cuts
 * consecutive slices from the packed vector, so both must visit the members in the same order.
 */
#include "tsvl/frontend/Pack.h"

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::internal {

BVec PackVisitor::concatenate() const {
    auto* rewire = DesignScope::createNode<hlim::Node_Rewire>(m_ports.size());
    for (size_t input = 0; input < m_ports.size(); ++input)
        rewire->connectInput(input, m_ports[input]);
    rewire->setConcat();
    return BVec(SignalReadPort(rewire));
}

UnpackVisitor::UnpackVisitor(const BVec& packed, size_t compoundWidth) : m_packed(packed.readPort()) {
    if (packed.size() != compoundWidth)
        utils::throwDesignError(__FILE__, __LINE__, "vec.getWidth() == width(compound...)");
}

void UnpackVisitor::elementary(BVec& destination, const BVec& source) {
    destination = BVec(takeNext(source.connType()));
}

void UnpackVisitor::elementary(Bit& destination, const Bit& source) {
    destination = Bit(takeNext(source.connType()));
}

// For members of 3 and 5 bits, the first call extracts bits 0 to 2 and the second bits 3 to 7.
SignalReadPort UnpackVisitor::takeNext(hlim::ConnectionType type) {
    hlim::Node_Rewire* extraction = makeRewireNode({m_packed});
    extraction->changeOutputType(type);
    extraction->setExtract(m_offset, type.width);
    m_offset += type.width;
    return SignalReadPort(extraction);
}

} // namespace tsvl::internal
