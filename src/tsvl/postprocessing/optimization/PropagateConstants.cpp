/*
 * Spreads constants forwards through a subnet with a work queue. It begins with the readers of the
 * constant nodes; a queued operator is simulated with its other inputs undefined, and a register's
 * constant data is compared with its reset value. Once an output is decided, its consumers are
 * queued and then moved to the constant, so the effect travels on. Replaced nodes stay in the
 * graph without consumers.
 */
#include "tsvl/hlim/coreNodes/Node_Constant.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/postprocessing/DefinedBits.h"
#include "tsvl/postprocessing/optimization/PassTools.h"
#include "tsvl/postprocessing/optimization/Passes.h"
#include "tsvl/simulation/StaticEvaluation.h"
#include "tsvl/state/SimulatorCallbacks.h"

#include <deque>
#include <unordered_set>

namespace tsvl::hlim {
namespace {

const sim::BitVectorState* constantDriving(const BaseNode& node, size_t input) {
    const auto* constant = nodeCast<Node_Constant>(node.getNonSignalDriver(input).node);
    return constant ? &constant->getValue() : nullptr;
}

/// Whether the node has one output, which follows from its inputs alone and means the same in simulation and export.
bool isOperator(const BaseNode& node) {
    // Registers are missing because their output also depends on state; holdsOneValue decides
    // about them.
    switch (node.getKind()) {
    case NodeKind::ARITHMETIC:
    case NodeKind::COMPARE:
    case NodeKind::LOGIC:
    case NodeKind::MULTIPLEXER:
    case NodeKind::PRIORITY_CONDITIONAL:
    case NodeKind::REWIRE:
    case NodeKind::SHIFT: return true;
    default: return false;
    }
}

/// The output of an operator with all but its constant inputs undefined.
sim::BitVectorState evaluateOnConstants(const BaseNode& node) {
    sim::BitVectorState state;
    // Every value starts on a block boundary; with blocks of 64 bits, a width of 70 would take up
    // 128.
    const auto reserve = [&](size_t width) {
        constexpr size_t BLOCK = sim::DefaultConfig::NUM_BITS_PER_BLOCK;
        const size_t offset = state.size();
        state.resize(offset + (width + BLOCK - 1) / BLOCK * BLOCK);
        return offset;
    };

    // An undriven input keeps this marker, while a driven one that is not constant gets room whose
    // bits stay undefined.
    std::vector<size_t> inputOffsets(node.getNumInputPorts(), UNCONNECTED_OFFSET);
    for (size_t input = 0; input < inputOffsets.size(); ++input) {
        if (node.getDriver(input).node)
            inputOffsets[input] = reserve(node.getDriverConnType(input).width);
        if (const sim::BitVectorState* value = constantDriving(node, input))
            state.copyRange(inputOffsets[input], *value, 0, value->size());
    }
    const size_t width = node.getOutputConnectionType(0).width;
    const size_t outputOffset = reserve(width);

    sim::SimulatorCallbacks noCallbacks;
    node.assertValidity();
    node.simulateEvaluate(noCallbacks, state, nullptr, inputOffsets.data(), &outputOffset);
    return state.extract(outputOffset, width);
}

class ConstantPropagation {
public:
    ConstantPropagation(Circuit& circuit, Subnet& subnet) : m_circuit(circuit), m_subnet(subnet) {}

    void run() {
        for (auto* constant : nodesOfClass<Node_Constant>(m_subnet))
            enqueueConsumers(*constant);
        while (!m_queue.empty()) {
            BaseNode* node = m_queue.front();
            m_queue.pop_front();
            // Taken out before the check, so that the node can queue again when another of its
            // inputs becomes constant.
            m_queued.erase(node);
            if (const NodePort replacement = findReplacement(*node); replacement.node) {
                // Must come before the move, which empties the consumer list that is walked here.
                enqueueConsumers(*node);
                node->moveConsumers(0, replacement);
            }
        }
    }

private:
    /// A node waits in the queue only once, so one with many constant inputs is not evaluated for each of them.
    void enqueueConsumers(const BaseNode& source) {
        std::vector<const BaseNode*> carriers{&source};
        while (!carriers.empty()) {
            const BaseNode* carrier = carriers.back();
            carriers.pop_back();
            for (const auto& [node, input] : carrier->getDirectlyDriven(0)) {
                // Signals pass the value on and are walked through at once, but one outside the
                // subnet ends the path.
                if (!m_subnet.contains(node))
                    continue;
                if (node->is<Node_Signal>())
                    carriers.push_back(node);
                else if ((isOperator(*node) || node->is<Node_Register>()) && m_queued.insert(node).second)
                    m_queue.push_back(node);
            }
        }
    }

    /// What carries the constant value of the node's output, or the empty port if it has none.
    NodePort findReplacement(const BaseNode& node) {
        // A node replaced earlier has no consumers left, so it is not evaluated again.
        if (node.getDirectlyDriven(0).empty())
            return {};
        // A register hands on its existing data driver, so no new constant is needed.
        if (node.is<Node_Register>())
            return holdsOneValue(node) ? node.getDriver(Node_Register::DATA) : NodePort{};
        return node.isReferenced() ? NodePort{} : foldOperator(node);
    }

    bool holdsOneValue(const BaseNode& reg) {
        const sim::BitVectorState* data = constantDriving(reg, Node_Register::DATA);
        if (!data || !canBypassTo(reg, Node_Register::DATA))
            return false;
        // Undefined bits of a constant reset value do not matter: 1X agrees with data 10, but not
        // with 00.
        if (const sim::BitVectorState* resetValue = constantDriving(reg, Node_Register::RESET_VALUE))
            return hasDefinedBitsOf(*data, *resetValue);
        const NodePort resetDriver = reg.getNonSignalDriver(Node_Register::RESET_VALUE);
        // Without a reset value, the data constant is the only value the register can take on.
        if (!resetDriver.node)
            return true;

        // An undefined bit here may come from a pin, so unlike one in a constant it does not mean "don't care".
        const sim::BitVectorState resetValue = evaluateStatically(m_circuit, resetDriver);
        return sim::allDefined(resetValue) && hasDefinedBitsOf(*data, resetValue);
    }

    NodePort foldOperator(const BaseNode& node) {
        sim::BitVectorState value = evaluateOnConstants(node);
        // A partly decided output is not replaced: constant 00 settles an AND of two bits, 01
        // leaves one bit open.
        if (!sim::allDefined(value))
            return {};
        auto* constant = m_circuit.createNodeIn<Node_Constant>(node.getGroup(), std::move(value),
                                                               node.getOutputConnectionType(0).interpretation);
        m_subnet.add(constant);
        return {constant, 0};
    }

    Circuit& m_circuit;
    Subnet& m_subnet;
    std::deque<BaseNode*> m_queue;
    // Holds the nodes that are in m_queue, to keep it free of duplicates.
    std::unordered_set<const BaseNode*> m_queued;
};

} // namespace

void propagateConstants(Circuit& circuit, Subnet& subnet) {
    ConstantPropagation(circuit, subnet).run();
}

} // namespace tsvl::hlim
