/*
 * Simulates an external memory cycle by cycle from the values at its pins. In each cycle the
 * process first drives the read data that has served its latency, lets the other processes settle,
 * then samples all requests, reads, and finally writes. Undefined enables and addresses are
 * treated pessimistically: whatever they might touch becomes undefined. Content and words in
 * flight belong to one running process, while the port descriptions are shared through the model.
 */
#include "tsvl/postprocessing/memory/ExternalMemoryModel.h"

#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/postprocessing/NodeBuilder.h"
#include "tsvl/simulation/SigHandle.h"
#include "tsvl/simulation/WaitClock.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <deque>
#include <iostream>
#include <optional>
#include <span>

namespace tsvl::hlim {

namespace {

using ConvertedPort = ExternalMemoryModel::ConvertedPort;
using enum sim::DefaultConfig::Plane;

// Looks up the pin's driver at each call, so it follows a driver that was replaced after the
// conversion.
sim::BitVectorState sample(const Node_Pin* outputPin) {
    return sim::SigHandle(outputPin->getDriver(0)).eval();
}

/// What a port asks for in one cycle.
struct Request {
    enum class Enable { OFF, ON, UNDEFINED };

    Enable enable = Enable::ON;
    std::optional<size_t> address; ///< None when undefined or beyond the memory.
};

Request::Enable sampleEnable(const ConvertedPort& port) {
    if (!port.enable)
        return Request::Enable::ON;
    const sim::BitVectorState enabled = sample(port.enable);
    TSVL_CHECK(enabled.size() == 1);
    if (!enabled.get(DEFINED, 0))
        return Request::Enable::UNDEFINED;
    return enabled.get(VALUE, 0) ? Request::Enable::ON : Request::Enable::OFF;
}

// An address bus without bits can only mean word 0. Otherwise a single undefined bit is enough for
// none, as is an address past the end: with 128 words, 127 is the last one accepted.
std::optional<size_t> sampleAddress(const ConvertedPort& port, size_t numWords) {
    if (!hasBits(port.addr->getDriver(0)))
        return 0;
    const sim::BitVectorState addr = sample(port.addr);
    TSVL_CHECK(addr.size() > 0);
    const size_t address = addr.extract(VALUE, 0, addr.size());
    return sim::allDefined(addr) && address < numWords ? std::optional(address) : std::nullopt;
}

// Errs on the side of a hit: an undefined enable counts as on, and a missing address is replaced
// by the one asked for and so matches every address.
bool mayWriteTo(std::span<const Request> writes, size_t address) {
    return std::ranges::any_of(writes, [&](const Request& write) {
        return write.enable != Request::Enable::OFF && write.address.value_or(address) == address;
    });
}

/// The state of one running process.
class SimulatedMemory {
public:
    // Each queue starts with as many undefined words as the port has cycles of latency. With
    // latency 2, the word requested in cycle 0 goes in behind one remaining undefined word and is
    // driven in cycle 2.
    explicit SimulatedMemory(const ExternalMemoryModel& model) : m_model(model), m_content(model.size) {
        for (const ConvertedPort& port : model.convertedReadPorts)
            m_wordsInFlight.emplace_back(port.latency, sim::BitVectorState(port.width));
    }

    void driveDelayedReadData() {
        for (size_t i = 0; i < m_wordsInFlight.size(); ++i)
            if (m_model.convertedReadPorts[i].latency > 0)
                driveReadData(i);
    }

    // All writes are sampled before the first read, since a read has to know whether a write of
    // this cycle may hit its word. The content changes only after all reads, so they see the state
    // that earlier cycles left.
    void serveRequests() {
        m_writes.clear();
        for (const ConvertedPort& port : m_model.convertedWritePorts)
            m_writes.push_back(sampleRequest(port));

        for (size_t i = 0; i < m_wordsInFlight.size(); ++i) {
            m_wordsInFlight[i].push_back(read(m_model.convertedReadPorts[i]));
            // With latency 0 the queue was empty, so the word just pushed goes straight out in the
            // same cycle.
            if (m_model.convertedReadPorts[i].latency == 0)
                driveReadData(i);
        }
        for (size_t i = 0; i < m_writes.size(); ++i)
            write(i);
    }

private:
    // Addresses count words of the port's width, which must not be 0: 1024 bits at width 8 are 128
    // words.
    [[nodiscard]] Request sampleRequest(const ConvertedPort& port) const {
        return {sampleEnable(port), sampleAddress(port, m_content.size() / port.width)};
    }

    void driveReadData(size_t readPort) {
        sim::SigHandle({m_model.convertedReadPorts[readPort].data, 0}) = m_wordsInFlight[readPort].front();
        m_wordsInFlight[readPort].pop_front();
    }

    // Gives an undefined word, not the previous one, when the port is off or the enable is
    // undefined.
    [[nodiscard]] sim::BitVectorState read(const ConvertedPort& port) const {
        const Request request = sampleRequest(port);
        if (request.enable != Request::Enable::ON || !request.address || mayWriteTo(m_writes, *request.address))
            return sim::BitVectorState(port.width);
        return m_content.extract(*request.address * port.width, port.width);
    }

    void write(size_t writePort) {
        const ConvertedPort& port = m_model.convertedWritePorts[writePort];
        const Request& request = m_writes[writePort];
        if (request.enable == Request::Enable::OFF)
            return;
        // Any word could be the one hit, so the whole content loses its defined bits.
        if (!request.address) {
            std::cout << "Warning: Nuking external memory with write enabled (or undefined) and undefined address.\n";
            m_content.setRange(DEFINED, 0, m_content.size(), false);
            return;
        }

        // Only the ports before this one are compared, so of two colliding writes the first still
        // stores its data and the second then makes that word undefined.
        const bool collides = mayWriteTo(std::span(m_writes).first(writePort), *request.address);
        if (collides)
            std::cout << "Warning: Two write ports are trying to write to the same memory location.\n";
        if (collides || request.enable == Request::Enable::UNDEFINED) {
            std::cout << "Writing undefined data\n";
            m_content.setRange(DEFINED, *request.address * port.width, port.width, false);
            return;
        }

        const sim::BitVectorState wrData = sample(port.data);
        TSVL_CHECK(wrData.size() == port.width);
        m_content.copyRange(*request.address * port.width, wrData, 0, port.width);
    }

    // A reference, so the model has to outlive the process that plays it.
    const ExternalMemoryModel& m_model;
    sim::BitVectorState m_content;
    std::vector<std::deque<sim::BitVectorState>> m_wordsInFlight; ///< For each read port, oldest first.
    std::vector<Request> m_writes;                                ///< Of the current cycle.
};

// Never returns by itself; the memory lives as a local of the coroutine across all its waits.
SimProcess play(const ExternalMemoryModel& model) {
    SimulatedMemory memory(model);
    while (true) {
        // A request can depend on read data, also on another memory's, and on what other processes drive in this cycle.
        memory.driveDelayedReadData();
        co_await sim::WaitFor(0);
        memory.serveRequests();
        co_await sim::WaitClock(model.clock);
    }
}

} // namespace

SimProcess ExternalMemoryModel::operator()() const {
    return play(*this);
}

} // namespace tsvl::hlim
