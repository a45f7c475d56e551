#include "generator/GroupProperties.h"

#include "tsvl/utils/Exceptions.h"

#include <ranges>

using tsvl::hlim::NodeGroup;

const NodeGroup& groupAt(const NodeGroup& parent, std::string_view path) {
    const NodeGroup* group = &parent;
    for (const auto name : std::views::split(path, '/')) {
        group = group->findChild(std::string_view(name.begin(), name.end()));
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
