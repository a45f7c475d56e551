/*
 * Each attribute node is traced upstream through signal nodes to the output it describes, and the
 * nodes that reach the same output are collected in one list. In each list the nearest node
 * absorbs the others and is connected straight to the driver. Absorbed nodes are then deleted
 * unless something still refers to them.
 */
#include "tsvl/postprocessing/AttributeFusion.h"

#include "tsvl/hlim/supportNodes/Node_Attributes.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <map>
#include <span>

namespace tsvl::hlim {
namespace {

struct Attachment {
    size_t distance; ///< The number of signal nodes between the driver and `node`.
    Node_Attributes* node;
};

std::map<NodePort, std::vector<Attachment>> collectByDriver(const Circuit& circuit) {
    std::map<NodePort, std::vector<Attachment>> attachments;
    for (auto* node : nodesOfClass<Node_Attributes>(circuit)) {
        NodePort driver = node->getDriver(0);
        size_t distance = 0;
        while (isNode<Node_Signal>(driver.node)) {
            driver = driver.node->getDriver(0);
            ++distance;
            // Signal nodes that drive each other in a ring would otherwise keep this walk going
            // for ever.
            TSVL_CHECK(distance < 10000, "Possible loop detected!");
        }
        if (driver.node)
            attachments[driver].push_back({distance, node});
    }
    return attachments;
}

} // namespace

void attributeFusion(Circuit& circuit) {
    Subnet fused;
    for (auto& [driver, attachments] : collectByDriver(circuit)) {
        // Later fusions win conflicts, so at distances 0, 2 and 2 the higher id of the last two
        // decides.
        std::ranges::sort(attachments, {}, [](const Attachment& a) { return std::pair(a.distance, a.node->getId()); });
        Node_Attributes* kept = attachments.front().node;
        for (const Attachment& other : std::span(attachments).subspan(1)) {
            kept->getAttribs().fuseWith(other.node->getAttribs());
            fused.add(other.node);
        }
        kept->connectInput(driver);
        kept->moveToGroup(driver.node->getGroup());
    }
    removeNodesIf(circuit, [&](BaseNode& node) { return fused.contains(&node) && !node.isReferenced(); });
}

} // namespace tsvl::hlim
