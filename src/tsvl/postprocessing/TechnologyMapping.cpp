/*
 * Keeps the patterns sorted on insertion, so that applying them is a plain walk from the front in
 * which the first taker ends the search for a group and everything below it.
 */
#include "tsvl/postprocessing/TechnologyMapping.h"

#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/postprocessing/memory/Memory2VHDLPattern.h"

#include <algorithm>

namespace tsvl::hlim {

TechnologyMapping::TechnologyMapping() {
    addPattern(std::make_unique<Memory2VHDLPattern>());
}

void TechnologyMapping::addPattern(std::unique_ptr<TechnologyMappingPattern> pattern) {
    // The place behind equal priorities keeps them in order of addition: a second pattern of 1100
    // lands after the first and still before one of 1000100.
    const auto place =
        std::ranges::upper_bound(m_patterns, pattern->getPriority(), {}, &TechnologyMappingPattern::getPriority);
    m_patterns.insert(place, std::move(pattern));
}

void TechnologyMapping::apply(Circuit& circuit, NodeGroup* group) const {
    for (const auto& pattern : m_patterns)
        if (pattern->attemptApply(circuit, group))
            return;

    // By index, since a pattern may append siblings to the group it takes.
    for (size_t index = 0; index < group->getChildren().size(); ++index)
        apply(circuit, group->getChildren()[index].get());
}

} // namespace tsvl::hlim
