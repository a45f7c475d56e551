#pragma once

#include "tsvl/hlim/NodePort.h"

#include <vector>

namespace tsvl::hlim {

enum class Direction { FORWARD, BACKWARD };

/// A depth-first walk from one port, last consumer or highest input first:
///
///     for (auto visit : ForwardExploration(output))
///         if (!visit.isSignal())
///             visit.backtrack();
///
/// It keeps no visited set. A node is met once for each path to it, and only `backtrack` ends a walk around a loop.
template<Direction direction>
class Exploration {
public:
    class Iterator;

    /// The port that the walk stands on: forwards a consumer's input, backwards a driver's output.
    class Visit {
    public:
        Visit(Iterator& iterator, NodePort port) : m_iterator(iterator), m_port(port) {}

        [[nodiscard]] BaseNode* node() const { return m_port.node; }
        [[nodiscard]] size_t port() const { return m_port.port; }
        [[nodiscard]] NodePort nodePort() const { return m_port; }

        [[nodiscard]] bool isSignal() const;
        /// The node's outputs have more than one consumer in all.
        [[nodiscard]] bool isBranchingForward() const;
        /// More than one of the node's inputs is connected.
        [[nodiscard]] bool isBranchingBackward() const;

        /// Keeps the walk from going on beyond this node.
        void backtrack() const { m_iterator.m_backtracking = true; }

    private:
        Iterator& m_iterator;
        NodePort m_port;
    };

    class Iterator {
    public:
        /// The end iterator.
        Iterator() = default;
        explicit Iterator(const Exploration& exploration);

        Iterator& operator++();
        Visit operator*() { return {*this, m_stack.back()}; }
        /// `rhs` must be the end iterator.
        bool operator!=(const Iterator& rhs) const;

    private:
        friend class Visit;

        void pushNeighbours(const BaseNode& node);

        bool m_skipDependencies = false;
        bool m_skipExportOnly = false;
        bool m_isEndIterator = true;
        bool m_backtracking = false;
        std::vector<NodePort> m_stack;
    };

    /// Forwards `start` is an output, backwards an input. Its own node is not visited.
    explicit Exploration(NodePort start) : m_start(start) {}

    /// A copy that crosses no DEPENDENCY connection, other than at the start.
    [[nodiscard]] Exploration skipDependencies() const;
    /// A copy that, backwards, leaves out the export side of export overrides.
    [[nodiscard]] Exploration skipExportOnly() const;

    [[nodiscard]] Iterator begin() const { return Iterator(*this); }
    [[nodiscard]] Iterator end() const { return {}; }

private:
    bool m_skipDependencies = false;
    bool m_skipExportOnly = false;
    NodePort m_start;
};

using ForwardExploration = Exploration<Direction::FORWARD>;
using BackwardExploration = Exploration<Direction::BACKWARD>;

extern template class Exploration<Direction::FORWARD>;
extern template class Exploration<Direction::BACKWARD>;

} // namespace tsvl::hlim
