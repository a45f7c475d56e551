#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tsvl::hlim {

class Circuit;
class NodeGroup;

/// Replaces one kind of node group by an implementation for the target.
class TechnologyMappingPattern {
public:
    static constexpr size_t DEFAULT_PRIORITY = 1100;
    /// For generic patterns, which take what no vendor pattern wants.
    static constexpr size_t FALLBACK_PRIORITY = 1000100;

    virtual ~TechnologyMappingPattern() = default;

    /// True once the group and all below it have been dealt with. A pattern may add groups, but must not reorder or
    /// remove the siblings of `group` or of its ancestors.
    virtual bool attemptApply(Circuit& circuit, NodeGroup* group) const = 0;

    /// Lower values are tried first.
    [[nodiscard]] size_t getPriority() const { return m_priority; }

protected:
    TechnologyMappingPattern() = default;
    explicit TechnologyMappingPattern(size_t priority) : m_priority(priority) {}

private:
    size_t m_priority = DEFAULT_PRIORITY;
};

/// The patterns of one target, by priority and then in the order of addition.
class TechnologyMapping {
public:
    /// Starts out with the generic memory pattern.
    TechnologyMapping();

    void addPattern(std::unique_ptr<TechnologyMappingPattern> pattern);

    /// Offers `group` to the patterns and, if none takes it, each of its children, also those added on the way.
    void apply(Circuit& circuit, NodeGroup* group) const;

private:
    std::vector<std::unique_ptr<TechnologyMappingPattern>> m_patterns;
};

} // namespace tsvl::hlim
