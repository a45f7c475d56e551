#pragma once

#include "tsvl/simulation/SigHandle.h"
#include "tsvl/state/SimulationProcess.h"
#include "vigil/PacketIFCore.h"
#include "vigil/verification/DavuRaviraVevoModel.h"

#include <array>
#include <deque>
#include <optional>
#include <random>

namespace tsvl::test {

/// A process that keeps every input of a core busy with what is most likely to go wrong, and holds each output cycle
/// against the model: its result, its beat, and that the two came in together. Unused fields carry noise.
class DenseTraffic {
public:
    DenseTraffic(const vigil::PacketIFCore& core, uint32_t seed, size_t numCycles);

    /// Returns at the first problem, or after getTotalCycles().
    SimProcess operator()();

    /// An upper bound, with the time that the last outputs take.
    [[nodiscard]] size_t getTotalCycles() const;
    /// Empty if all came out as expected, and nothing is missing.
    [[nodiscard]] std::string getProblem() const;
    [[nodiscard]] size_t getCount(const vigil::Encoding& resultCode) const { return m_numResults[resultCode.value()]; }

private:
    using Cmd = vigil::DavuRaviraVevoModel::Cmd;
    using Beat = std::vector<sim::BitVectorState>;

    struct Transfer {
        size_t cycle;
        std::optional<Beat> beat;
        std::optional<uint64_t> code;
    };

    struct Connection {
        uint64_t index;
        bool initialized = false;
        bool active = false;
        uint64_t highest = 0;
        uint64_t previous = 0;
    };

    /// Only then does a command have a connection index.
    [[nodiscard]] static bool namesConnection(const Cmd& cmd);
    [[nodiscard]] bool chance(uint64_t oneIn) { return m_rng() % oneIn == 0; }
    [[nodiscard]] uint64_t pick(std::initializer_list<uint64_t> values);
    [[nodiscard]] Cmd makeCommand();
    [[nodiscard]] uint64_t makeSequenceNumber(const Connection& connection);
    [[nodiscard]] uint64_t makeDistance(uint64_t highest);
    [[nodiscard]] bool makeOutReady();

    void driveInputs(bool busy);
    [[nodiscard]] Beat driveNoise(const vigil::FrameStream& stream);
    [[nodiscard]] std::optional<uint64_t> accept(const Cmd& cmd);
    void checkOutputs();
    void checkTransfer(const Transfer& expected, bool hasBeat, bool hasResult);
    [[nodiscard]] bool readDefined(const Bit& signal, const char* name);
    void complain(const std::string& problem);

    const vigil::PacketIFCore& m_core;
    size_t m_numCycles;
    size_t m_cycle = 0;
    std::mt19937_64 m_rng;
    vigil::DavuRaviraVevoModel m_model;
    uint64_t m_virtualWindowSize;
    std::vector<Connection> m_connections;
    size_t m_currentConnection = 0;
    size_t m_stallCycles = 0;
    std::deque<Transfer> m_expected;
    std::array<size_t, 8> m_numResults{};
    std::string m_problem;
};

} // namespace tsvl::test
