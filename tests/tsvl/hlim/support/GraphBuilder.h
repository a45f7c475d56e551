#pragma once

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_Arithmetic.h"
#include "tsvl/hlim/coreNodes/Node_Compare.h"
#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/hlim/coreNodes/Node_Shift.h"
#include "tsvl/hlim/coreNodes/RewireOperation.h"
#include "tsvl/state/BitVectorState.h"

#include <string>
#include <string_view>
#include <vector>

namespace tsvl::test {

/// A circuit, and one call for each node to put into it. An empty port leaves an input unconnected.
///
///     GraphBuilder g;
///     g.output(g.reg(g.clock(), g.logic(Node_Logic::XOR, g.input(4), g.constant("10X1"))));
class GraphBuilder {
public:
    using NodePort = hlim::NodePort;
    using Interpretation = hlim::ConnectionType::Interpretation;
    using ResetType = hlim::RegisterAttributes::ResetType;

    struct Choice {
        NodePort condition;
        NodePort value;
    };

    hlim::Circuit circuit;
    /// Where new nodes go.
    hlim::NodeGroup* group = circuit.getRootNodeGroup();
    /// The pins made so far, in order.
    std::vector<hlim::Node_Pin*> inputs;
    std::vector<hlim::Node_Pin*> outputs;

    template<class T, class... Arguments>
    T* create(Arguments&&... arguments) {
        T* node = circuit.createNode<T>(std::forward<Arguments>(arguments)...);
        node->moveToGroup(group);
        return node;
    }

    /// A root clock "clk" of 100 MHz.
    hlim::Clock* clock(ResetType resetType = ResetType::SYNCHRONOUS);

    /// Pins without a given name are numbered: "in0", "out0".
    NodePort input(hlim::ConnectionType type, std::string name = {});
    NodePort input(size_t width, std::string name = {});
    NodePort inputBit(std::string name = {});
    hlim::Node_Pin* output(NodePort driver, std::string name = {});

    NodePort constant(sim::BitVectorState value, Interpretation interpretation = Interpretation::BITVEC);
    /// From characters '0', '1' and 'X', most significant first.
    NodePort constant(std::string_view bits);
    NodePort constant(uint64_t value, size_t width);
    NodePort constantBit(char bit);

    NodePort signal(NodePort driver, std::string name = {});
    /// A signal node that is yet to be driven, for closing loops with `drive`.
    NodePort undriven(hlim::ConnectionType type);
    static void drive(NodePort signal, NodePort driver);

    NodePort logic(hlim::Node_Logic::Op op, NodePort a, NodePort b = {});
    NodePort arithmetic(hlim::Node_Arithmetic::Op op, NodePort a, NodePort b);
    NodePort compare(hlim::Node_Compare::Op op, NodePort a, NodePort b);
    NodePort shift(hlim::Node_Shift::Direction direction, hlim::Node_Shift::Kind kind, NodePort operand,
                   NodePort amount);
    NodePort mux(NodePort selector, const std::vector<NodePort>& data);
    NodePort priority(const std::vector<Choice>& choices, NodePort otherwise);

    NodePort rewire(const std::vector<NodePort>& sources, hlim::RewireOperation operation,
                    Interpretation interpretation = Interpretation::BITVEC);
    NodePort slice(NodePort vector, size_t offset, size_t width);
    /// One bit as a BOOL.
    NodePort bit(NodePort vector, size_t index);
    /// The first part lowest.
    NodePort concat(const std::vector<NodePort>& parts);

    NodePort reg(hlim::Clock* clock, NodePort data, NodePort resetValue = {}, NodePort enable = {});

    /// As large as its content at power-on. Its ports are ordered as they are made.
    hlim::Node_Memory* memory(sim::BitVectorState content);
    /// The read data.
    NodePort readPort(hlim::Node_Memory* memory, hlim::Clock* clock, NodePort address, size_t width,
                      NodePort enable = {});
    hlim::Node_MemPort* writePort(hlim::Node_Memory* memory, hlim::Clock* clock, NodePort address, NodePort data,
                                  NodePort writeEnable = {}, NodePort enable = {});

private:
    template<class T>
    NodePort binary(typename T::Op op, NodePort a, NodePort b);

    hlim::Node_MemPort* port(hlim::Node_Memory* memory, hlim::Clock* clock, NodePort address, size_t width,
                             NodePort enable);
};

} // namespace tsvl::test
