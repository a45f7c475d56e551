/*
 * Turns the order between the ports of a memory into logic around them, so that the memory itself
 * needs fewer order guarantees. bypassWriteBeforeRead forwards the data of earlier writes to a
 * read and moves that read ahead of them. resolveWriteOrder relies on this: it masks a write that
 * a later one overwrites and then unlinks the writes from each other. refreshUnorderedFlag records
 * whether any order is left.
 */
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/postprocessing/memory/PortWiring.h"

#include <algorithm>

namespace tsvl::hlim {

namespace {

// The forwarding condition is made of equal addresses and of whichever enables exist; a port
// without an enable counts as always active.
void forwardWriteData(const NodeBuilder& build, const MemoryGroup::ReadPort& rp, const Node_MemPort* write) {
    NodePort conflict =
        build.named(build.equal(addressOf(rp.node), addressOf(write), ADDRESS_COMPARE_COMMENT), "conflict");
    if (const NodePort readEnable = readEnableOf(rp.node); readEnable.node)
        conflict = build.named(build.logicAnd(conflict, readEnable), "conflict_and_rdEn");
    if (const NodePort writeEnable = writeEnableOf(write); writeEnable.node)
        conflict = build.named(build.logicAnd(conflict, writeEnable), "conflict_and_wrEn");

    // Address and write data are compared in the cycle of the read, so its output must not be
    // delayed by registers yet.
    TSVL_CHECK(rp.dedicatedReadLatencyRegisters.empty());
    // Collected before the multiplexer exists. Afterwards it would be a consumer of the read
    // output itself and would be connected to its own result.
    const std::vector<NodePort> consumers = rp.dataOutput.node->getDirectlyDriven(rp.dataOutput.port);
    const NodePort data =
        build.select(conflict, rp.dataOutput, writeDataOf(write),
                     "If read and write addr match and read and write are enabled, forward write data to read output.");
    reconnect(consumers, build.named(data, "conflict_bypass_mux"));
}

/// The ports ordered after `read` close up to its predecessor. A read that had a write behind it must still get the
/// old word in hardware, so it goes to the head of the chain unless another read is there.
void moveReadToFront(Node_MemPort* read, bool precedesWrite) {
    // The caller makes sure that there is a predecessor. W1, R, W2 becomes R, W1, W2; without W2
    // the read is left with no order at all.
    Node_MemPort* head = read->getPrecedingPort();
    read->bypassOutputToInput(Node_MemPort::Outputs::orderBefore, Node_MemPort::Inputs::orderAfter);
    read->orderAfter(nullptr);

    while (head->getPrecedingPort())
        head = head->getPrecedingPort();
    if (precedesWrite && head->isWritePort())
        head->orderAfter(read);
}

// The former write keeps its enable only if the addresses differ or the latter is off. If both go
// to address 5 and both are on, the former is masked; if the latter is off, it goes through.
void suppressFormerWrite(const NodeBuilder& build, Node_MemPort* former, const Node_MemPort* latter) {
    NodePort mayWrite = build.named(build.notEqual(addressOf(latter), addressOf(former),
                                                   "We can enable the former write if the write adresses differ."),
                                    "newWrEn");
    if (const NodePort latterEnable = writeEnableOf(latter); latterEnable.node)
        mayWrite = build.named(build.logicOr(mayWrite, build.logicNot(latterEnable),
                                             "We can also enable the former write if the latter write is disabled."),
                               "newWrEn");
    if (const NodePort formerEnable = writeEnableOf(former); formerEnable.node)
        mayWrite = build.named(
            build.logicAnd(mayWrite, formerEnable,
                           "But we can only enable the former write if the former write actually wants to write."),
            "newWrEn");
    setWriteEnable(former, mayWrite);
}

/// Null when there is none.
Node_MemPort* findPrecedingRead(const Node_MemPort* write) {
    // Steps over the writes in between to the nearest read, which must be the head of the chain.
    Node_MemPort* prevPort = write->getPrecedingPort();
    while (prevPort && !prevPort->isReadPort())
        prevPort = prevPort->getPrecedingPort();
    if (prevPort)
        TSVL_CHECK(prevPort->getPrecedingPort() == nullptr,
                   "MemoryGroup::resolveWriteOrder assumes that there is no write-before-read anymore!");
    return prevPort;
}

} // namespace

void MemoryGroup::bypassWriteBeforeRead(Circuit& circuit) {
    for (const ReadPort& rp : m_readPorts) {
        if (!rp.node->getPrecedingPort())
            continue;
        // Each multiplexer goes in directly behind the port, so the nearest write ends up outermost and wins.
        for (const Node_MemPort* write : rp.node->getPrecedingWritePorts())
            forwardWriteData(helperBuilder(circuit), rp, write);

        // Evaluated before the read moves, while its links still tell which writes come after it.
        const auto isLater = [&](const WritePort& wp) { return wp.node->isOrderedAfter(rp.node); };
        moveReadToFront(rp.node, std::ranges::any_of(m_writePorts, isLater));
    }
}

// Every pair of writes is masked, and each mask is added to the enable already there, so the order
// of the ports in m_writePorts does not matter. Of the links only those to a leading read remain:
// R, W1, W2 becomes R before W1 and R before W2.
void MemoryGroup::resolveWriteOrder(Circuit& circuit) {
    for (const WritePort& latter : m_writePorts)
        for (Node_MemPort* former : latter.node->getPrecedingWritePorts())
            suppressFormerWrite(helperBuilder(circuit), former, latter.node);

    // Only now, as dropping a link hides the writes before it from those behind it.
    for (const WritePort& wp : m_writePorts)
        wp.node->orderAfter(findPrecedingRead(wp.node));
}

// Computed from the current links, so it has to run again after they change. A memory without
// ports counts as unordered.
void MemoryGroup::refreshUnorderedFlag() {
    const auto isOrdered = [](const auto& port) { return port.node->getPrecedingPort() != nullptr; };
    m_memory->getAttribs().noConflicts =
        std::ranges::none_of(m_readPorts, isOrdered) && std::ranges::none_of(m_writePorts, isOrdered);
}

} // namespace tsvl::hlim
