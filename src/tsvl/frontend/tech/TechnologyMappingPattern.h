#pragma once

#include "tsvl/postprocessing/TechnologyMapping.h"

namespace tsvl {

/// A mapping pattern that builds its replacement with signals and operators. What it creates lands beside the group
/// that is being mapped, so the root group is never offered.
class TechnologyMappingPattern : public hlim::TechnologyMappingPattern {
public:
    bool attemptApply(hlim::Circuit& circuit, hlim::NodeGroup* nodeGroup) const final;

protected:
    /// True if the group, with all its descendants, has been dealt with.
    virtual bool scopedAttemptApply(hlim::NodeGroup* nodeGroup) const = 0;
};

} // namespace tsvl
