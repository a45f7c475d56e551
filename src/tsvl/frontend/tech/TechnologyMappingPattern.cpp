/*
 * Opens a scope on the parent group while the pattern runs, refusing null and the root, which has
 * no parent.
 */
#include "tsvl/frontend/tech/TechnologyMappingPattern.h"

#include "tsvl/frontend/GroupScope.h"

namespace tsvl {

bool TechnologyMappingPattern::attemptApply(hlim::Circuit&, hlim::NodeGroup* nodeGroup) const {
    if (!nodeGroup || !nodeGroup->getParent())
        return false;
    const GroupScope beside(nodeGroup->getParent());
    return scopedAttemptApply(nodeGroup);
}

} // namespace tsvl
