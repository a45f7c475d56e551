/*
 * Defines a node that ends a branch of the graph: it has one input, no output, and a set of
 * attributes that callers edit in place through `getAttribs`.
 */
#pragma once

#include "tsvl/hlim/Attributes.h"
#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// Attaches synthesis hints to the signal that drives it.
class Node_Attributes : public Node<Node_Attributes> {
public:
    Node_Attributes() : Node(1, 0) {}

    void connectInput(NodePort driver) { NodeIO::connectInput(0, driver); }
    void disconnectInput() { NodeIO::disconnectInput(0); }

    [[nodiscard]] SignalAttributes& getAttribs() { return m_attribs; }
    [[nodiscard]] const SignalAttributes& getAttribs() const { return m_attribs; }

    [[nodiscard]] std::string getTypeName() const override { return "attribute"; }
    [[nodiscard]] std::string getInputName(size_t) const override { return "in"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return {}; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    // No other node can read one without outputs, so this is what tells callers that it matters
    // all the same.
    [[nodiscard]] bool hasSideEffects() const override { return true; }

private:
    SignalAttributes m_attribs;
};

} // namespace tsvl::hlim
