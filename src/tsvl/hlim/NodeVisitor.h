/*
 * Declares the interface for code that acts differently on each node class, once for mutable and
 * once for const nodes. The node classes are only forward declared here, so an implementation must
 * include those whose members it uses.
 */
#pragma once

#include "tsvl/hlim/NodeKind.h"

namespace tsvl::hlim {

/// One operation for each node class, reached through `BaseNode::visit`.
template<bool isConst>
class BasicNodeVisitor {
public:
    template<class T>
    using Ref = std::conditional_t<isConst, const T&, T&>;

    // All overloads are pure, so a new node class breaks the build of each concrete visitor until
    // it handles that class.
    virtual void visit(Ref<Node_Arithmetic> node) = 0;
    virtual void visit(Ref<Node_Clk2Signal> node) = 0;
    virtual void visit(Ref<Node_ClkRst2Signal> node) = 0;
    virtual void visit(Ref<Node_Compare> node) = 0;
    virtual void visit(Ref<Node_Constant> node) = 0;
    virtual void visit(Ref<Node_External> node) = 0;
    virtual void visit(Ref<Node_Logic> node) = 0;
    virtual void visit(Ref<Node_Multiplexer> node) = 0;
    virtual void visit(Ref<Node_Pin> node) = 0;
    virtual void visit(Ref<Node_PriorityConditional> node) = 0;
    virtual void visit(Ref<Node_Register> node) = 0;
    virtual void visit(Ref<Node_Rewire> node) = 0;
    virtual void visit(Ref<Node_Signal> node) = 0;
    virtual void visit(Ref<Node_Shift> node) = 0;
    virtual void visit(Ref<Node_SignalTap> node) = 0;
    virtual void visit(Ref<Node_Memory> node) = 0;
    virtual void visit(Ref<Node_MemPort> node) = 0;
    virtual void visit(Ref<Node_Default> node) = 0;
    virtual void visit(Ref<Node_ExportOverride> node) = 0;
    virtual void visit(Ref<Node_Attributes> node) = 0;
    virtual void visit(Ref<Node_PathAttributes> node) = 0;

protected:
    // Protected and not virtual: a visitor can not be deleted through this interface.
    ~BasicNodeVisitor() = default;
};

using NodeVisitor = BasicNodeVisitor<false>;
using ConstNodeVisitor = BasicNodeVisitor<true>;

} // namespace tsvl::hlim
