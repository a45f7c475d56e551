/*
 * Finds the logic that has to shift by one cycle when registers move to an output, together with
 * the registers that can be taken out in exchange. The forward search goes upstream from the
 * output and the backward search downstream, both with a stack of open nodes and with the area
 * itself as the record of what was visited. Each node taken from the stack and not yet in the area
 * must pass the shared tests, which also remember the first clock seen. The circuit is left as it
 * is; results go into the caller's two sets, which may be partly filled after a refusal. A refusal
 * either returns false or draws the area and throws.
 */
#include "tsvl/postprocessing/RetimingArea.h"

#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/dot/DotExport.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/utils/Exceptions.h"

#include <sstream>
#include <vector>

namespace tsvl::hlim {

namespace {

std::string describe(const BaseNode& node) {
    return node.getName() + " (" + node.getTypeName() + ')';
}

std::string describeRegister(const std::string& label, const BaseNode& reg) {
    return "    " + label + ": " + describeWithId(reg) + ".\n" + describeOrigin("    From:", reg);
}

/// What the walks of both directions share: the tests that every node must pass, and the way to refuse.
class AreaWalk {
public:
    // `areaToBeRetimed` is kept by reference, so a drawing shows the area as far as the walk had
    // come when it was refused. The set must outlive this object.
    AreaWalk(RetimingDirection direction, Circuit& circuit, const Subnet* area, NodePort output,
             Subnet& areaToBeRetimed, bool ignoreHeldReferences, bool throwOnFailure)
        : m_direction(direction), m_circuit(circuit), m_area(area), m_output(output),
          m_areaToBeRetimed(areaToBeRetimed), m_ignoreHeldReferences(ignoreHeldReferences),
          m_throwOnFailure(throwOnFailure) {}

    // Registers that are about to be removed are tested as well, so they too must lie in the
    // operation area and on the common clock. Not const, because the clock test records the first
    // clock it meets.
    bool admit(const BaseNode& node) {
        if (m_area && !m_area->contains(&node))
            return refuse([&] {
                return "leave the specified operation area through node " + describe(node) +
                       " without passing a register that can be retimed " + (isForward() ? "forward" : "backward") +
                       ". Note that registers with enable signals can't be retimed yet.\n" +
                       describeOrigin("First node outside the operation area from:", node);
            });

        if (node.isReferenced() && !m_ignoreHeldReferences)
            return refuse([&] {
                return relation() + " a node to which references are still being held " + describeWithId(node) + ".\n" +
                       describeOrigin("Node with references from:", node);
            });

        if (!sharesClock(node))
            return refuse([&] {
                return "are driven by different clocks. Clocks differ between nodes " + describe(*m_clockedNode) +
                       " and  " + describe(node) + ".\n" + describeOrigin("First node from:", *m_clockedNode) +
                       describeOrigin("Second node from:", node);
            });

        if (node.hasSideEffects())
            return refuse([&] {
                return relation() + " a node with side effects " + describe(node) + " which can not be retimed.\n" +
                       describeOrigin("Node with side effects from:", node);
            });
        return true;
    }

    /// Throws or returns false. The reason is composed only when needed: stack traces are slow to print.
    template<class Reason>
    bool refuse(Reason whatTheSignalsDo) const {
        if (!m_throwOnFailure)
            return false;
        drawArea();
        throwRetimingError(m_direction, m_output,
                           (isForward() ? "The fanning-in signals " : "The fanning-out signals ") + whatTheSignalsDo());
    }

private:
    [[nodiscard]] bool isForward() const { return m_direction == RetimingDirection::FORWARD; }
    [[nodiscard]] std::string relation() const { return isForward() ? "are driven by" : "are driving"; }

    // The first clock found sets the standard, and nodes without a clock fit anywhere. Clocks are
    // compared by identity: two separate clock objects differ even if they run at the same rate.
    bool sharesClock(const BaseNode& node) {
        for (const Clock* clock : node.getClocks()) {
            if (!clock || clock == m_clock)
                continue;
            if (m_clock)
                return false;
            m_clock = clock;
            m_clockedNode = &node;
        }
        return true;
    }

    // Works on a copy that is widened by neighbouring nodes. Going backward, the picture reaches
    // further upstream than downstream, and the bare area is drawn separately first.
    void drawArea() const {
        Subnet surroundings = m_areaToBeRetimed;
        if (!isForward()) {
            drawForDiagnosis(m_circuit, m_areaToBeRetimed, "areaToBeRetimed");
            for (size_t step = 0; step < 3; ++step)
                surroundings.dilate(/*forward=*/false, /*backward=*/true);
        }
        surroundings.dilate(/*forward=*/true, /*backward=*/true);
        drawForDiagnosis(m_circuit, surroundings, "retiming_area");
    }

    RetimingDirection m_direction;
    Circuit& m_circuit;
    // Null stands for the whole circuit.
    const Subnet* m_area;
    NodePort m_output;
    const Subnet& m_areaToBeRetimed;
    bool m_ignoreHeldReferences;
    bool m_throwOnFailure;
    // Null until a node with a clock is met. It is set together with `m_clockedNode`, so the
    // message about differing clocks has a node to name.
    const Clock* m_clock = nullptr;
    const BaseNode* m_clockedNode = nullptr;
};

// Looks through signal nodes, so two registers that get one enable through different signals
// compare as equal. The result has no node if the register has no enable.
NodePort enableOf(const Node_Register& reg) {
    return reg.getNonSignalDriver(Node_Register::ENABLE);
}

bool refuseDifferentEnables(const AreaWalk& walk, const Node_Register& reg, const Node_Register& other) {
    return walk.refuse([&] {
        return "are driving register with different enables.\n" + describeRegister("Register 1", reg) +
               describeRegister("Register 2", other);
    });
}

/// Behind the moved registers the area advances only when their enable is set, so all of its state must follow it.
bool areaCanFollowEnable(const AreaWalk& walk, const Subnet& areaToBeRetimed, const Node_Register& enabledRegister) {
    // The new registers would take this enable while the logic that computes it sits behind them.
    // Once the enable was clear, they would hold the very inputs needed to set it again.
    if (areaToBeRetimed.contains(enableOf(enabledRegister).node))
        return walk.refuse([&] {
            return "are driving register with enable signals that are driven from within the area that is to be "
                   "retimed.\n" +
                   describeRegister("Register", enabledRegister);
        });

    // The walk compares a register only with removable ones found earlier, so a register crossed
    // before the first of them has not been compared yet. This loop catches it, including one that
    // has no enable at all.
    for (const BaseNode* node : areaToBeRetimed) {
        if (const auto* reg = nodeCast<Node_Register>(node); reg && enableOf(*reg) != enableOf(enabledRegister))
            return refuseDifferentEnables(walk, *reg, enabledRegister);

        // While the enable is clear, the new registers hold their values, so a write waiting in
        // them would be carried out again in each of those cycles. Read ports change no state and
        // may pass.
        if (const auto* port = nodeCast<Node_MemPort>(node); port && port->isWritePort())
            return walk.refuse([&] {
                return "are driving both a register with an enable signal and a write port.\n" +
                       describeRegister("Register", enabledRegister) + describeOrigin("Write port from:", *port);
            });
    }
    return true;
}

/// Registers in front of the initialisation logic would stand still during the reset, which is when it works.
bool memoryCanBeDelayed(const AreaWalk& walk, const Node_Memory& memory) {
    const MemoryGroup* group = MemoryGroup::of(memory.getGroup());
    // A memory outside any memory group has no initialisation logic to consider.
    if (!group || !group->isInitializedDuringReset())
        return true;
    return walk.refuse([&] {
        return "are driving a memory that is initialized during reset " + describeWithId(memory) + ".\n" +
               describeOrigin("Memory from:", memory);
    });
}

// Collects the inputs, not just their nodes, because the backward walk must know whether it
// reached a register through its data input. Dependencies carry no value that could be delayed;
// the other ports of a memory are added by the walk itself.
void pushConsumers(std::vector<NodePort>& open, const BaseNode& node) {
    for (size_t output = 0; output < node.getNumOutputPorts(); ++output)
        if (node.getOutputConnectionType(output).interpretation != ConnectionType::DEPENDENCY)
            open.insert(open.end(), node.getDirectlyDriven(output).begin(), node.getDirectlyDriven(output).end());
}

// A reset value is the same in every cycle, so the logic that computes it need not shift and is
// not followed. The enable of a register that is crossed is followed like its data.
void pushDrivers(std::vector<BaseNode*>& open, const BaseNode& node) {
    for (size_t input = 0; input < node.getNumInputPorts(); ++input) {
        const NodePort driver = node.getDriver(input);
        const bool isResetValue = node.is<Node_Register>() && input == Node_Register::RESET_VALUE;
        if (driver.node && !outputIsDependency(driver) && !isResetValue)
            open.push_back(driver.node);
    }
}

} // namespace

// Returns true even when no register was found, so the caller has to look at
// `registersToBeRemoved`.
bool determineAreaToRetimeForward(Circuit& circuit, const Subnet* area, NodePort output, Subnet& areaToBeRetimed,
                                  SerialSet<Node_Register>& registersToBeRemoved, bool ignoreHeldReferences,
                                  bool throwOnFailure) {
    AreaWalk walk(RetimingDirection::FORWARD, circuit, area, output, areaToBeRetimed, ignoreHeldReferences,
                  throwOnFailure);

    std::vector<BaseNode*> open{output.node};
    while (!open.empty()) {
        BaseNode* node = open.back();
        open.pop_back();
        // Ends the walk on loops and where paths meet again. A removable register never joins the
        // area and may be reached several times, which is harmless as it goes into a set.
        if (areaToBeRetimed.contains(node))
            continue;
        if (!walk.admit(*node))
            return false;

        auto* reg = nodeCast<Node_Register>(node);
        // A register that may not move, or that has an enable, is crossed like ordinary logic: it
        // joins the area, and the search goes on for registers further upstream.
        if (reg && reg->hasFlag(Node_Register::ALLOW_RETIMING_FORWARD) && !enableOf(*reg).node) {
            registersToBeRemoved.insert(reg);
            continue;
        }

        areaToBeRetimed.add(node);
        pushDrivers(open, *node);
        if (const auto* port = nodeCast<Node_MemPort>(node)) {
            // The ports share the memory's contents, so one of them cannot shift alone: a delayed
            // read next to a write that is not delayed would see newer data. The other ports are
            // queued, and their own inputs are then traced as well. The memory is added directly,
            // so its initialisation inputs are not followed.
            areaToBeRetimed.add(port->getMemory());
            for (Node_MemPort* sibling : port->getMemory()->getPorts())
                open.push_back(sibling);
        }
    }
    return true;
}

bool determineAreaToRetimeBackward(Circuit& circuit, const Subnet* area, NodePort output,
                                   const SerialSet<Node_MemPort>& retimeableWritePorts, Subnet& areaToBeRetimed,
                                   SerialSet<Node_Register>& registersToBeRemoved, bool ignoreHeldReferences,
                                   bool throwOnFailure) {
    AreaWalk walk(RetimingDirection::BACKWARD, circuit, area, output, areaToBeRetimed, ignoreHeldReferences,
                  throwOnFailure);
    // Each register reached later must have the same enable as this one, so all removed registers
    // end up sharing one enable.
    const Node_Register* lastRemoved = nullptr;

    // The walk starts at the consumers. The node that drives `output` is not shifted unless a loop
    // leads back to it.
    std::vector<NodePort> open = output.node->getDirectlyDriven(output.port);
    while (!open.empty()) {
        const auto [node, input] = open.back();
        open.pop_back();
        if (areaToBeRetimed.contains(node))
            continue;
        if (!walk.admit(*node))
            return false;

        if (auto* reg = nodeCast<Node_Register>(node)) {
            // Removing a register makes up for a delay on its data path only. A delayed enable or
            // reset would take effect in the wrong cycle.
            if (input != Node_Register::DATA)
                return walk.refuse([&] {
                    return "are driving a non-data port of a register.\n" + describeRegister("Register", *reg);
                });
            if (lastRemoved && enableOf(*reg) != enableOf(*lastRemoved))
                return refuseDifferentEnables(walk, *reg, *lastRemoved);
            // Without the flag, the register falls through and is crossed like logic, and the
            // search continues behind it.
            if (reg->hasFlag(Node_Register::ALLOW_RETIMING_BACKWARD)) {
                registersToBeRemoved.insert(reg);
                lastRemoved = reg;
                continue;
            }
        }

        areaToBeRetimed.add(node);
        pushConsumers(open, *node);
        if (const auto* port = nodeCast<Node_MemPort>(node)) {
            Node_Memory* memory = port->getMemory();
            if (!memoryCanBeDelayed(walk, *memory))
                return false;
            // For a write port that the caller listed, only the memory's write ports shift, which
            // keeps the writes in order among themselves. The read ports and the memory stay
            // outside the area. For any other port, the memory and all its ports shift together.
            const bool onlyWrites = retimeableWritePorts.contains(port);
            if (!onlyWrites)
                areaToBeRetimed.add(memory);
            // The input named here only fills the entry: the walk looks at the input for
            // registers, and these are memory ports.
            for (Node_MemPort* sibling : memory->getPorts())
                if (!onlyWrites || sibling->isWritePort())
                    open.push_back({sibling, Node_MemPort::Inputs::memoryReadDependency});
        }
    }
    // Checked last because it needs the complete area: a write port or the enable's own logic may
    // have been added after the last register was found.
    return !lastRemoved || !enableOf(*lastRemoved).node || areaCanFollowEnable(walk, areaToBeRetimed, *lastRemoved);
}

void throwRetimingError(RetimingDirection direction, NodePort output, const std::string& reason) {
    TSVL_FAIL(std::string("An error occured attempting to retime ") +
              (direction == RetimingDirection::FORWARD ? "forward" : "backward") + " to output " +
              std::to_string(output.port) + " of node " + describeWithId(*output.node) + ":\n" +
              describeOrigin("Node from:", *output.node) + reason);
}

std::string describeWithId(const BaseNode& node) {
    return node.getName() + " (" + node.getTypeName() + ", id " + std::to_string(node.getId()) + ')';
}

// Ends in a line break, so that several of these texts can be strung together in one message.
std::string describeOrigin(const std::string& heading, const BaseNode& node) {
    std::ostringstream text;
    text << heading << '\n' << node.getStackTrace() << '\n';
    return text.str();
}

} // namespace tsvl::hlim
