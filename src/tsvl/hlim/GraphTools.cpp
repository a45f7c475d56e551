/*
 * Answers questions about what lies around a port by walking the graph from it: pins, consumers
 * that are not signals, nearest registers and the clock these share. The register searches share
 * one walk that stops at the first register on each path. Finding the registers of a clock instead
 * follows the clock tree.
 */
#include "tsvl/hlim/GraphTools.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/GraphExploration.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <unordered_set>

namespace tsvl::hlim {

namespace {

// Registers come in walk order, each once even if several paths lead to it. The visited set also
// ends walks around loops. In a chain from the start through A to B, the result holds A but not B,
// as the walk stops at A.
template<Direction direction>
std::vector<Node_Register*> nearestRegisters(const Exploration<direction>& exploration,
                                             std::unordered_set<const BaseNode*> visited = {}) {
    std::vector<Node_Register*> registers;
    for (const auto visit : exploration) {
        if (!visited.insert(visit.node()).second || isNode<Node_External>(visit.node())) {
            visit.backtrack();
        } else if (auto* reg = nodeCast<Node_Register>(visit.node())) {
            registers.push_back(reg);
            visit.backtrack();
        }
    }
    return registers;
}

// Null means either no registers or differing clocks, so callers cannot tell the two apart.
Clock* commonClock(const std::vector<Node_Register*>& registers) {
    if (registers.empty())
        return nullptr;
    Clock* clock = registers.front()->getClocks()[0];
    const bool shared = std::ranges::all_of(registers, [&](const auto* reg) { return reg->getClocks()[0] == clock; });
    return shared ? clock : nullptr;
}

void appendClockedRegisters(const Clock& clock, std::vector<Node_Register*>& registers) {
    if (clock.getRegAttribs().resetType != RegisterAttributes::ResetType::NONE)
        for (const NodePort slot : clock.getClockedNodes())
            if (auto* reg = nodeCast<Node_Register>(slot.node))
                registers.push_back(reg);

    // A clock without reset adds no registers of its own, yet its children are still searched. A
    // child with another reset name is left out along with everything derived from it.
    for (const Clock* derived : clock.getDerivedClocks())
        if (derived->inheritsResetFromParent())
            appendClockedRegisters(*derived, registers);
}

} // namespace

std::vector<NodePort> getNonSignalConsumers(NodePort output) {
    std::vector<NodePort> consumers;
    for (const auto visit : ForwardExploration(output)) {
        if (!visit.isSignal())
            consumers.push_back(visit.nodePort());
        // A signal node has one input, so a loop of them can only be entered by starting on it.
        if (!visit.isSignal() || visit.node() == output.node)
            visit.backtrack();
    }
    return consumers;
}

Node_Pin* findOutputPin(NodePort output) {
    TSVL_DESIGN_CHECK(output.node != nullptr);
    // Going back to the real driver first also finds a pin that hangs on a sibling signal. If
    // there is no driver, the walk is empty and the result null.
    if (output.node->is<Node_Signal>())
        output = output.node->getNonSignalDriver(0);
    for (const NodePort consumer : getNonSignalConsumers(output))
        if (auto* pin = nodeCast<Node_Pin>(consumer.node))
            return pin;
    return nullptr;
}

Node_Pin* findInputPin(NodePort output) {
    TSVL_DESIGN_CHECK(output.node != nullptr);
    return nodeCast<Node_Pin>(output.node->is<Node_Signal>() ? output.node->getNonSignalDriver(0).node : output.node);
}

std::vector<Node_Register*> getRegistersDriving(NodePort input) {
    return nearestRegisters(BackwardExploration(input).skipExportOnly().skipDependencies());
}

std::vector<Node_Register*> getRegistersDrivenBy(NodePort output) {
    return nearestRegisters(ForwardExploration(output).skipDependencies());
}

Clock* findDrivingClock(NodePort input) {
    return commonClock(getRegistersDriving(input));
}

Clock* findDrivenClock(NodePort output) {
    // Marking the starting node as visited keeps it out of the result: a register that feeds back
    // into itself does not count among those it drives.
    return commonClock(nearestRegisters(ForwardExploration(output), {output.node}));
}

std::vector<Node_Register*> getClockedRegisters(const Clock* clock) {
    std::vector<Node_Register*> registers;
    appendClockedRegisters(*clock, registers);
    return registers;
}

} // namespace tsvl::hlim
