/*
 * Copies the fields that a primitive has filled in, from library and package names to generics,
 * over to its clone.
 */
#include "tsvl/hlim/supportNodes/Node_External.h"

#include "tsvl/utils/Exceptions.h"

namespace tsvl::hlim {

void Node_External::copyBaseToClone(BaseNode* clone) const {
    auto* external = nodeCast<Node_External>(clone);
    // The cast is null for another node type, which must not be written to.
    TSVL_CHECK(external != nullptr);

    BaseNode::copyBaseToClone(clone);
    external->m_isEntity = m_isEntity;
    external->m_libraryName = m_libraryName;
    external->m_packageName = m_packageName;
    external->m_genericParameters = m_genericParameters;
    external->m_clockPortNames = m_clockPortNames;
    external->m_resetPortNames = m_resetPortNames;
}

} // namespace tsvl::hlim
