#pragma once

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/NodePort.h"
#include "tsvl/state/BitVectorState.h"

#include <span>
#include <string>
#include <utility>

namespace tsvl::hlim {

/// Lets a pass write new logic as expressions over node outputs. All nodes go into one group.
///
/// The empty port stands for a value that is not there, such as a missing enable: where a description says so, an
/// operation then builds nothing and passes on its other operand. A second operand is converted to the first one's
/// interpretation. A `comment` ends up in the exported code.
class NodeBuilder {
public:
    NodeBuilder(Circuit& circuit, NodeGroup* group) : m_circuit(circuit), m_group(group) {}

    [[nodiscard]] NodeGroup* getGroup() const { return m_group; }

    template<class T, class... Arguments>
    T* create(Arguments&&... arguments) const {
        return m_circuit.createNodeIn<T>(m_group, std::forward<Arguments>(arguments)...);
    }

    [[nodiscard]] NodePort constant(sim::BitVectorState value, ConnectionType::Interpretation interpretation) const;
    [[nodiscard]] NodePort constantBit(bool value) const;
    [[nodiscard]] NodePort constantVector(uint64_t value, size_t width) const;

    /// A signal behind `value`; empty if that is.
    [[nodiscard]] NodePort named(NodePort value, std::string name) const;

    [[nodiscard]] NodePort logicNot(NodePort a, std::string comment = {}) const;
    /// Either operand may be empty.
    [[nodiscard]] NodePort logicAnd(NodePort a, NodePort b, std::string comment = {}) const;
    [[nodiscard]] NodePort logicOr(NodePort a, NodePort b, std::string comment = {}) const;

    /// Two values without bits are equal, also when they are empty.
    [[nodiscard]] NodePort equal(NodePort a, NodePort b, std::string comment = {}) const;
    [[nodiscard]] NodePort notEqual(NodePort a, NodePort b, std::string comment = {}) const;

    /// These wrap at the operand's width.
    [[nodiscard]] NodePort plusOne(NodePort a) const;
    [[nodiscard]] NodePort minusOne(NodePort a) const;

    /// Either data input may be empty.
    [[nodiscard]] NodePort select(NodePort selector, NodePort whenClear, NodePort whenSet,
                                  std::string comment = {}) const;
    /// The choice that `selector` numbers. A single choice needs no selector.
    [[nodiscard]] NodePort mux(NodePort selector, std::span<const NodePort> choices, std::string comment = {}) const;

    [[nodiscard]] NodePort bit(NodePort vector, size_t index) const;
    [[nodiscard]] NodePort slice(NodePort vector, size_t offset, size_t width, std::string comment = {}) const;
    /// The first word lowest. A single word is passed on.
    [[nodiscard]] NodePort join(std::span<const NodePort> words, std::string comment = {}) const;

    /// A register that may be retimed both ways, for logic that feeds back into it. `resetValue` may be empty.
    Node_Register* createRegister(Clock* clock, NodePort resetValue) const;
    /// `value` behind such a register; empty if it has no bits.
    [[nodiscard]] NodePort delayed(NodePort value, Clock* clock, NodePort resetValue = {}) const;
    /// Counts the cycles since reset, from 0 to `period` - 1 and round again. Empty for a period of 1.
    [[nodiscard]] NodePort counter(size_t period, Clock* clock, std::string name) const;

    /// A port of `memory`, without data or enables. `address` is empty for a memory of one word.
    Node_MemPort* createMemoryPort(Node_Memory* memory, size_t width, NodePort address, Clock* clock) const;

private:
    template<class T>
    [[nodiscard]] NodePort combine(typename T::Op op, NodePort a, NodePort b, std::string comment) const;
    [[nodiscard]] NodePort extract(NodePort vector, size_t offset, ConnectionType type, std::string comment) const;
    [[nodiscard]] NodePort convertedLike(NodePort value, NodePort model) const;

    Circuit& m_circuit;
    NodeGroup* m_group;
};

/// False for the empty port and for an output of width 0.
[[nodiscard]] bool hasBits(NodePort output);

/// Connects each of the inputs to `driver`. Takes a copy, as the list may be one that this changes.
void reconnect(std::vector<NodePort> inputs, NodePort driver);

} // namespace tsvl::hlim
