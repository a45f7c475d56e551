/*
 * Gathers a memory's ports and latency registers into one node group and runs the steps that lower
 * them to hardware. `gatherPorts` has to come first, because it sets the memory and the port lists
 * that the other methods read. `collectReadPortRegisters` can follow once the latency registers
 * exist, and records them in the read ports, where `verifyPortLimits` looks for them. Logic built
 * on the way goes into a separate helper group.
 */
#include "tsvl/postprocessing/MemoryGroup.h"

#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <sstream>

namespace tsvl::hlim {

namespace {

std::string traceOf(const BaseNode* node) {
    std::ostringstream text;
    text << node->getStackTrace();
    return text.str();
}

// Serves read and write ports alike, since both records have a `node` handle. The reference points
// into `records`, so it does not outlast a change that reallocates the vector.
template<class Record>
const Record& findRecord(const std::vector<Record>& records, const Node_MemPort* port) {
    const auto record = std::ranges::find(records, port, [](const Record& r) { return r.node.get(); });
    if (record == records.end())
        TSVL_FAIL("The port does not belong to this memory group.");
    return *record;
}

/// The register whose data input is all that `output` drives, apart from the `signals` on the way; else null.
Node_Register* findSoleRegister(NodePort output, std::vector<BaseNode*>& signals) {
    Node_Register* found = nullptr;
    std::vector<NodePort> open = output.node->getDirectlyDriven(output.port);
    while (!open.empty()) {
        const auto [node, input] = open.back();
        open.pop_back();
        if (node->is<Node_Signal>()) {
            signals.push_back(node);
            open.insert(open.end(), node->getDirectlyDriven(0).begin(), node->getDirectlyDriven(0).end());
        } else if (!found && node->is<Node_Register>() && input == Node_Register::DATA) {
            found = nodeCast<Node_Register>(node);
        } else {
            // Also reached by a second register, because `found` is set by then: data that feeds
            // two registers has no sole one. `signals` may be partly filled at this point and
            // means nothing to the caller.
            return nullptr;
        }
    }
    return found;
}

/// Takes the port off its memory, which alone kept it from being culled. The other ports keep their order.
void detach(Node_MemPort* port) {
    // The bypass hands this port's predecessor to the ports ordered after it, so it has to come
    // before the link is cut. In the order A, this port, C, it leaves C behind A.
    port->bypassOutputToInput(Node_MemPort::Outputs::orderBefore, Node_MemPort::Inputs::orderAfter);
    port->orderAfter(nullptr);
    port->disconnectMemory();
}

} // namespace

bool MemoryGroup::ReadPort::findOutputRegisters(size_t readLatency, NodeGroup* memoryNodeGroup) {
    // With a latency of 0 the list stays empty and the search succeeds at once.
    dedicatedReadLatencyRegisters.assign(readLatency, nullptr);
    dataOutput = NodePort{node, Node_MemPort::Outputs::rdData};

    // Each stage starts at the output found by the one before. With a latency of 2, stage 0
    // searches from the read data and stage 1 from the first register, whose clock the second has
    // to share.
    for (size_t stage = 0; stage < readLatency; ++stage) {
        std::vector<BaseNode*> signals;
        Node_Register* reg = findSoleRegister(dataOutput, signals);
        if (!reg || (stage > 0 && reg->getClocks()[0] != dedicatedReadLatencyRegisters[0]->getClocks()[0]))
            return false;

        // A register that serves as the memory's own output stage has to stay at the port, so
        // retiming may no longer move it in either direction.
        reg->removeFlags(Node_Register::ALLOW_RETIMING_FORWARD | Node_Register::ALLOW_RETIMING_BACKWARD);
        reg->addFlags(Node_Register::IS_BOUND_TO_MEMORY);
        for (BaseNode* signal : signals)
            signal->moveToGroup(memoryNodeGroup);
        reg->moveToGroup(memoryNodeGroup);
        dedicatedReadLatencyRegisters[stage] = reg;
        dataOutput = NodePort{reg, 0};
    }
    return true;
}

MemoryGroup::MemoryGroup(NodeGroup* nodeGroup) : m_nodeGroup(nodeGroup) {
    m_nodeGroup->setGroupType(NodeGroup::SFU);
}

MemoryGroup* MemoryGroup::of(const NodeGroup* nodeGroup) {
    return nodeGroup ? dynamic_cast<MemoryGroup*>(nodeGroup->getMetaInfo()) : nullptr;
}

void MemoryGroup::gatherPorts(Node_Memory* memory) {
    m_memory = memory;
    for (Node_MemPort* port : memory->getPorts()) {
        if (!port->isWritePort() && !port->isReadPort()) {
            detach(port);
            continue;
        }
        if (port->isWritePort()) {
            TSVL_CHECK(!port->isReadPort(), "For now I don't want to mix read and write ports");
            m_writePorts.push_back({port});
        } else {
            m_readPorts.push_back({port, {}, NodePort{port, Node_MemPort::Outputs::rdData}});
        }
        port->moveToGroup(m_nodeGroup);
    }

    // Without write ports the body never runs, so `front()` is not called on an empty list. Read
    // ports are not compared.
    for (const WritePort& wp : m_writePorts)
        if (const Node_MemPort* first = m_writePorts.front().node; wp.node->getClocks()[0] != first->getClocks()[0])
            TSVL_DESIGN_FAIL("All write ports to a memory must have the same clock!\nfrom:\n" + traceOf(first) +
                             "\n and from:\n" + traceOf(wp.node));
}

void MemoryGroup::collectReadPortRegisters() {
    for (ReadPort& rp : m_readPorts)
        TSVL_CHECK(rp.findOutputRegisters(m_memory->getRequiredReadLatency(), m_nodeGroup));
}

Node_Memory* MemoryGroup::getMemory() const {
    return m_memory;
}

const MemoryGroup::ReadPort& MemoryGroup::findReadPort(const Node_MemPort* port) const {
    return findRecord(m_readPorts, port);
}

const MemoryGroup::WritePort& MemoryGroup::findWritePort(const Node_MemPort* port) const {
    return findRecord(m_writePorts, port);
}

NodeGroup* MemoryGroup::getHelperGroup() {
    if (!m_helperNodeGroup) {
        m_helperNodeGroup = m_nodeGroup->getParent()->addChildNodeGroup(NodeGroup::ENTITY);
        m_helperNodeGroup->recordStackTrace();
        m_helperNodeGroup->setName(prefixedName("Memory_Helper"));
        m_helperNodeGroup->setComment("Auto generated to handle various memory access issues such as read during "
                                      "write and read modify write hazards.");
    }
    return m_helperNodeGroup;
}

void MemoryGroup::appendHelperSignal(Circuit& circuit, NodePort& port, std::string name) {
    // An unconnected `port` stays unconnected, as the builder makes no signal for it, but the
    // helper group is created all the same.
    port = helperBuilder(circuit).named(port, std::move(name));
}

void MemoryGroup::runLoweringSteps(Circuit& circuit) {
    bypassWriteBeforeRead(circuit);
    retimeRegistersIntoMemory(circuit);
    resolveWriteOrder(circuit);
    // The steps above take ports out of the order, so the flag has to be derived from what remains
    // after them.
    refreshUnorderedFlag();
    buildResetInitialization(circuit);
    removeSignalNodes();
    // Comes last so that it judges the ports and registers as the other steps leave them.
    verifyPortLimits();
}

void MemoryGroup::removeSignalNodes() {
    // Walks the memory's own group only, so the named signals in the helper group remain.
    for (BaseNode* node : m_nodeGroup->getNodes())
        if (node->is<Node_Signal>())
            node->bypassOutputToInput(0, 0);
}

void MemoryGroup::verifyPortLimits() const {
    const auto cannotBecome = [&](const std::string& kindAndReason) {
        return "Memory can not become " + kindAndReason + ".\nMemory from:\n" + traceOf(m_memory);
    };

    // One read port and one write port pass; two of either kind fail.
    if (m_memory->getType() == Node_Memory::MemType::SMALL) {
        if (m_readPorts.size() > 1)
            TSVL_DESIGN_FAIL(cannotBecome("LUTRAM because it has too many read ports"));
        if (m_writePorts.size() > 1)
            TSVL_DESIGN_FAIL(cannotBecome("LUTRAM because it has too many write ports"));
    }

    // The list is empty if the registers were never collected, or if the required latency was 0
    // when they were.
    if (m_memory->getType() == Node_Memory::MemType::MEDIUM)
        for (const ReadPort& rp : m_readPorts)
            if (rp.dedicatedReadLatencyRegisters.empty())
                TSVL_DESIGN_FAIL(cannotBecome("BRAM because a read port is missing it's data register") +
                                 "\nRead port from:\n" + traceOf(rp.node));
}

NodeBuilder MemoryGroup::helperBuilder(Circuit& circuit) {
    return {circuit, getHelperGroup()};
}

// A memory named `fifo` is described as `memory "fifo" in` and the path of the parent group.
// Without a name the quoted part drops out and the path alone tells which memory is meant.
std::string MemoryGroup::describeMemory() const {
    const std::string& name = m_memory->getName();
    return "memory " + (name.empty() ? "" : '"' + name + "\" ") + "in " + m_nodeGroup->getParent()->getInstancePath();
}

std::string MemoryGroup::prefixedName(const std::string& word) const {
    return m_memory->getName().empty() ? word : m_memory->getName() + '_' + word;
}

} // namespace tsvl::hlim
