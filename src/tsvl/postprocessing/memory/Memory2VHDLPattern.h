#pragma once

#include "tsvl/postprocessing/TechnologyMapping.h"

namespace tsvl::hlim {

/// Takes every memory group: lowers it for the generic memory of the VHDL export or, if it is external, to pins.
/// Records which in the property "primitive" of the enclosing group.
class Memory2VHDLPattern : public TechnologyMappingPattern {
public:
    Memory2VHDLPattern() : TechnologyMappingPattern(FALLBACK_PRIORITY) {}

    bool attemptApply(Circuit& circuit, NodeGroup* group) const override;
};

} // namespace tsvl::hlim
