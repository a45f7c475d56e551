/*
 * Clones a path constraint together with the attributes stored in it.
 */
#include "tsvl/hlim/supportNodes/Node_PathAttributes.h"

namespace tsvl::hlim {

std::unique_ptr<BaseNode> Node_PathAttributes::cloneUnconnected() const {
    auto clone = makeClone();
    clone->m_attribs = m_attribs;
    return clone;
}

} // namespace tsvl::hlim
