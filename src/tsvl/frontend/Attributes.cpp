/*
 * Attaches attributes to a signal directly, or to a path through a node connected to both ends.
 */
#include "tsvl/frontend/Attributes.h"

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/supportNodes/Node_PathAttributes.h"

namespace tsvl {

void attribute(ElementarySignal& signal, hlim::SignalAttributes attributes) {
    signal.setAttrib(std::move(attributes));
}

void pathAttribute(const ElementarySignal& start, const ElementarySignal& end, hlim::PathAttributes attributes) {
    auto* node = DesignScope::createNode<hlim::Node_PathAttributes>();
    node->getAttribs() = std::move(attributes);
    // For a view, this is the extracted bits rather than the whole vector.
    node->connectStart(start.readPort());
    node->connectEnd(end.readPort());
}

} // namespace tsvl
