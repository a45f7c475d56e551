#pragma once

#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/Memory.h"
#include "tsvl/frontend/Pack.h"

#include <optional>
#include <string>
#include <vector>

namespace tsvl::scl {

/// What a FIFO leaves in its node group for technology patterns.
struct FifoMeta : hlim::NodeGroupMetaInfo {
    /// The names of two signals in the group.
    struct LevelFlag {
        std::string flag;
        std::string level;
    };

    FifoCapabilities::Choice fifoChoice;
    std::vector<LevelFlag> almostFullFlags;
    /// Fifo builds no such flags.
    std::vector<LevelFlag> almostEmptyFlags;
};

/// The hardware of a Fifo, which sees elements only as packed words.
class FifoBase {
public:
    FifoBase(const FifoBase&) = delete;
    FifoBase& operator=(const FifoBase&) = delete;

    /// Both are registers, and tell the state after the last edge's push and pop.
    [[nodiscard]] const Bit& full() const;
    [[nodiscard]] const Bit& empty() const;
    /// The number of elements, with this cycle's push and pop already counted.
    [[nodiscard]] const BVec& size() const;

    /// A new register that is 1 while at most `level` places are free. The level must not exceed the depth.
    [[nodiscard]] Bit almostFull(const BVec& level);

protected:
    FifoBase();
    ~FifoBase() = default;

    /// The caller has entered the area.
    void setupWords(size_t minDepth, size_t wordWidth);
    void pushWord(const BVec& word, const Bit& valid);
    [[nodiscard]] BVec popWord(const Bit& ready);

    Area m_area;

private:
    void requireSetup() const;
    void buildFlags();
    void orderReadAfterWrite();

    FifoMeta* m_meta;
    Memory<BVec> m_memory;
    /// The pointers after this cycle. Their extra top bit flips at each wrap, and tells full from empty.
    BVec m_put;
    BVec m_get;
    BVec m_size;
    std::optional<Bit> m_full;
    std::optional<Bit> m_empty;
    bool m_hasMem = false;
    bool m_hasPush = false;
    bool m_hasPop = false;
};

/// A queue of vectors or compounds in one clock domain, built in an area "scl_fifo". Call `setup`, then `push` and
/// `pop` once each, in either order. The hardware does not guard against overflow or underflow; simulation reports
/// them.
template<Compound T>
class Fifo : public FifoBase {
public:
    /// The technology rounds the depth up to a power of two. Elements have the widths of `prototype`.
    void setup(size_t minDepth, const T& prototype) {
        const auto scope = m_area.enter();
        setupWords(minDepth, width(prototype));
        m_prototype.emplace(prototype);
    }

    /// Takes `data` at each edge at which `valid` is 1.
    void push(const T& data, const Bit& valid) {
        const auto scope = m_area.enter();
        T named = data;
        setName(named, "in_data");
        pushWord(pack(named), valid);
    }

    /// Drives `data` with the oldest element, which is removed at each edge at which `ready` is 1.
    void pop(T& data, const Bit& ready) {
        const auto scope = m_area.enter();
        const BVec word = popWord(ready);
        constructFrom(*m_prototype, data);
        unpack(word, data);
        setName(data, "out_data");
    }

private:
    std::optional<T> m_prototype;
};

} // namespace tsvl::scl
