#pragma once

#include "tsvl/frontend/Compound.h"

#include <vector>

namespace tsvl {

namespace internal {

class PackVisitor : public CompoundVisitor {
public:
    void elementary(const BVec& signal) override { m_ports.push_back(signal.readPort()); }
    void elementary(const Bit& signal) override { m_ports.push_back(signal.readPort()); }

    /// Visits the last part first.
    template<class Highest, class... Lower>
    void collect(const Highest& highest, const Lower&... lower) {
        if constexpr (sizeof...(lower) != 0)
            collect(lower...);
        if constexpr (BitLiteral<Highest>)
            elementary(Bit(highest));
        else
            visitCompound(*this, highest);
    }

    /// The signal that was visited first lies lowest.
    [[nodiscard]] BVec concatenate() const;

private:
    std::vector<SignalReadPort> m_ports;
};

class UnpackVisitor : public CompoundVisitor {
public:
    UnpackVisitor(const BVec& packed, size_t compoundWidth);

    void elementary(BVec& destination, const BVec& source) override;
    void elementary(Bit& destination, const Bit& source) override;

private:
    [[nodiscard]] SignalReadPort takeNext(hlim::ConnectionType type);

    SignalReadPort m_packed;
    size_t m_offset = 0;
};

template<class T>
concept Packable = Compound<T> || BitLiteral<T>;

} // namespace internal

/// All bits in one vector. The arguments read like a number, so `pack(a, b)` has `a` in the high bits; within a
/// compound the first member or element lies lowest.
template<internal::Packable... Parts>
[[nodiscard]] BVec pack(const Parts&... parts) {
    internal::PackVisitor visitor;
    visitor.collect(parts...);
    return visitor.concatenate();
}

/// The reverse of pack(). The vectors of `compound` must have their widths, which must add up to that of `packed`.
template<Compound T>
void unpack(const BVec& packed, T& compound) {
    internal::UnpackVisitor visitor(packed, width(compound));
    visitCompound(visitor, compound, compound);
}

} // namespace tsvl
