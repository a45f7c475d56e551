#pragma once

#include "tsvl/hlim/NodePort.h"
#include "tsvl/state/BitVectorState.h"

#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace tsvl::sim {

/// An integer of Boost.Multiprecision, such as `cpp_int`, whose heavy header is left to those who need it.
template<class T>
concept BigInteger = requires {
    typename T::backend_type;
};

/// Reads and drives one node output through the simulation context that is current at each call. The node is neither
/// owned nor referenced. Numbers are read from the value plane, whether their bits are defined or not, and reading a
/// number from an output that the simulation does not hold is an error.
class SigHandle {
public:
    explicit SigHandle(hlim::NodePort output) : m_output(output) {}
    SigHandle(const SigHandle&) = default;
    /// Only a named handle is rebound, so that an assignment between two temporary ones passes the value on.
    SigHandle& operator=(const SigHandle&) & = default;

    [[nodiscard]] hlim::NodePort getOutput() const { return m_output; }
    [[nodiscard]] size_t getWidth() const;

    void operator=(const BitVectorState& state) const;
    /// For at most 64 bits. Bits of the number above the width are dropped.
    void operator=(uint64_t number) const;
    /// Assigns the magnitude, which must fit into the whole words that the width takes.
    template<BigInteger Integer>
    void operator=(const Integer& number) const {
        std::vector<uint64_t> words;
        export_bits(number, std::back_inserter(words), 64, false);
        assignWords(words);
    }
    /// Drives all bits undefined.
    void invalidate() const;

    /// Empty if the simulation does not hold the output.
    [[nodiscard]] BitVectorState eval() const;
    /// The two planes of an output of at most 64 bits.
    [[nodiscard]] uint64_t value() const { return readWord(DefaultConfig::VALUE); }
    [[nodiscard]] uint64_t defined() const { return readWord(DefaultConfig::DEFINED); }
    [[nodiscard]] bool allDefined() const;
    template<BigInteger Integer>
    [[nodiscard]] Integer toBigInt() const {
        const BitVectorState& state = read();
        const uint64_t* words = state.data(DefaultConfig::VALUE);
        Integer number;
        if (state.size() != 0)
            import_bits(number, words, words + state.getNumBlocks(), 64, false);
        return number;
    }

    operator uint64_t() const { return value(); }

private:
    void assignWords(std::span<const uint64_t> words) const;
    /// Valid until the next access through any handle.
    [[nodiscard]] const BitVectorState& read() const;
    [[nodiscard]] uint64_t readWord(DefaultConfig::Plane plane) const;

    hlim::NodePort m_output;
};

} // namespace tsvl::sim
