/*
 * Describes a path in the graph by a node that takes its start and end signals as inputs and
 * stores the constraints for it.
 */
#pragma once

#include "tsvl/hlim/Attributes.h"
#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// Attaches timing constraints to the path between the two signals that drive it.
class Node_PathAttributes : public Node<Node_PathAttributes> {
public:
    // The values are the input indices, so their number must match the 2 inputs that the
    // constructor asks for.
    enum Input : size_t { START, END };

    Node_PathAttributes() : Node(2, 0) {}

    void connectStart(NodePort driver) { connectInput(START, driver); }
    void connectEnd(NodePort driver) { connectInput(END, driver); }
    void disconnectStart() { disconnectInput(START); }
    void disconnectEnd() { disconnectInput(END); }

    [[nodiscard]] PathAttributes& getAttribs() { return m_attribs; }
    [[nodiscard]] const PathAttributes& getAttribs() const { return m_attribs; }

    [[nodiscard]] std::string getTypeName() const override { return "path_attributes"; }
    [[nodiscard]] std::string getInputName(size_t input) const override { return input == START ? "start" : "end"; }
    [[nodiscard]] std::string getOutputName(size_t) const override { return {}; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    [[nodiscard]] std::vector<size_t> getInternalStateSizes() const override { return {0}; }
    // Without outputs the node has no consumers and would look unused, so it has to declare that
    // it matters by itself.
    [[nodiscard]] bool hasSideEffects() const override { return true; }

private:
    PathAttributes m_attribs;
};

} // namespace tsvl::hlim
