/*
 * Looks up node groups by path and reads their properties as a number or as text.
 */
#include "generator/GroupProperties.h"

#include "tsvl/utils/Exceptions.h"

#include <filesystem>

using tsvl::hlim::NodeGroup;

const NodeGroup& groupAt(const NodeGroup& parent, std::string_view path) {
    const NodeGroup* group = &parent;
    // A filesystem path splits at its slashes, so "a/b" looks up "a", then "b" inside it. An empty
    // path gives `parent` itself.
    for (const auto& name : std::filesystem::path(path)) {
        group = group->findChild(name.native());
        TSVL_CHECK(group != nullptr, "No node group " + std::string(path) + " in " + parent.getInstancePath());
    }
    return *group;
}

uint64_t numberOf(const NodeGroup& group, std::string_view property) {
    return group.getProperties()[property].as<uint64_t>();
}

std::string textOf(const NodeGroup& group, std::string_view property) {
    return group.getProperties()[property].as<std::string>();
}
