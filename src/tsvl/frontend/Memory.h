#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"
#include "tsvl/frontend/tech/TechnologyCapabilities.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"

#include <concepts>
#include <string>

namespace tsvl {

using MemType = hlim::Node_Memory::MemType;

/// The mask of size categories with which a memory of this type is requested from the technology.
[[nodiscard]] uint64_t allowedSizeCategories(MemType type);

/// One addressed word of a memory. Each read or assignment builds a port, which sees the writes of the ports built
/// before it. Inside a conditional scope the port is enabled only while the condition holds.
template<class Word>
class MemoryPortFactory {
public:
    /// The address is cut or zero-extended to what the memory needs.
    MemoryPortFactory(hlim::Node_Memory* memoryNode, const BVec& address, size_t wordSize);
    MemoryPortFactory& operator=(const MemoryPortFactory&) = delete;

    /// Writes at the next edge of the current clock.
    void operator=(const Word& value) const;
    /// The word at once. The design must register it as often as the memory's read latency says.
    [[nodiscard]] Word read() const;

private:
    [[nodiscard]] hlim::Node_MemPort* createPort() const;

    hlim::CountedNodeHandle<hlim::Node_Memory> m_memoryNode;
    BVec m_address;
    size_t m_wordSize;
};

/// A handle on an array of Bit or BVec words, whose content is undefined at power-on.
template<class Word>
class Memory {
public:
    static_assert(std::same_as<Word, Bit> || std::same_as<Word, BVec>, "compounds are stored packed");

    /// Creates the memory in an area "scl_memory". Its type and read latency are the settings of that area, or else
    /// what the technology chooses. Of `word` only the width counts. More than 2^34 bits are a design error.
    void setup(size_t numWords, const Word& word);

    /// Overrides the settings. A latency below what the technology needs is a design error, whose text begins with
    /// `origin`: where the configuration gives the latency.
    void setType(MemType type, size_t readLatency, const std::string& origin = {});
    /// What the technology would build for this type, which must not be EXTERNAL.
    [[nodiscard]] MemoryCapabilities::Choice queryCapabilities(MemType type) const;

    /// All words are 0 at power-on and after each reset. A design error above 2^30 bits.
    void initZero();
    void setName(std::string name);

    [[nodiscard]] MemoryPortFactory<Word> operator[](const BVec& address) const;

    /// A design error before `setup`, like every use of the memory.
    [[nodiscard]] hlim::Node_Memory* getNode() const;
    [[nodiscard]] size_t getNumWords() const { return m_numWords; }
    [[nodiscard]] size_t getReadLatency() const { return getNode()->getRequiredReadLatency(); }

private:
    void applyTypeSettings();

    hlim::CountedNodeHandle<hlim::Node_Memory> m_memoryNode;
    size_t m_numWords = 0;
    size_t m_wordSize = 0;
};

extern template class MemoryPortFactory<Bit>;
extern template class MemoryPortFactory<BVec>;
extern template class Memory<Bit>;
extern template class Memory<BVec>;

} // namespace tsvl
