/*
 * Clones an attribute node by copying its attributes onto a new, unconnected clone.
 */
#include "tsvl/hlim/supportNodes/Node_Attributes.h"

namespace tsvl::hlim {

std::unique_ptr<BaseNode> Node_Attributes::cloneUnconnected() const {
    auto clone = makeClone();
    clone->m_attribs = m_attribs;
    return clone;
}

} // namespace tsvl::hlim
