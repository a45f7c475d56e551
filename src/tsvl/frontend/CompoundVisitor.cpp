/*
 * Builds a name from the path parts, judging a part by its first character.
 */
#include "tsvl/frontend/CompoundVisitor.h"

namespace tsvl {

std::string CompoundNameVisitor::makeName() const {
    std::string name;
    for (const std::string& part : m_names) {
        const bool isIndex = !part.empty() && part.front() >= '0' && part.front() <= '9';
        // While the name is still empty no separator is added, so an empty prefix leaves no
        // leading "_".
        if (!name.empty() && !isIndex)
            name += '_';
        name += part;
    }
    return name;
}

} // namespace tsvl
