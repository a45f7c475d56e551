#pragma once

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/CompoundWalk.h"

/// The operations that treat a compound as one signal. Packing has a header of its own.
namespace tsvl {

namespace internal {

struct WidthVisitor : CompoundVisitor {
    void elementary(const BVec& signal) override { bits += signal.size(); }
    void elementary(const Bit&) override { ++bits; }

    size_t bits = 0;
};

struct NamingVisitor : CompoundNameVisitor {
    void elementary(BVec& signal) override { signal.setName(makeName()); }
    void elementary(Bit& signal) override { signal.setName(makeName()); }
};

struct ConstructFromVisitor : CompoundVisitor {
    void elementary(BVec& destination, const BVec& source) override {
        if (!destination.valid() || destination.size() != source.size())
            destination = source.getWidth();
    }
};

struct RegisterVisitor : CompoundVisitor {
    explicit RegisterVisitor(const RegisterSettings& registerSettings) : settings(registerSettings) {}

    void elementary(BVec& signal) override { signal = reg(signal, settings); }
    void elementary(Bit& signal) override { signal = reg(signal, settings); }

    RegisterSettings settings;
};

} // namespace internal

/// The bits of all signals together.
template<Compound T>
[[nodiscard]] size_t width(const T& compound) {
    internal::WidthVisitor visitor;
    visitCompound(visitor, compound);
    return visitor.bits;
}

/// Names each signal after `prefix` and its path: "cmd_valid", "flags3". Elements of tuples go by their type.
template<Compound T>
void setName(T& compound, std::string_view prefix) {
    internal::NamingVisitor visitor;
    visitor.enterName(prefix);
    visitCompound(visitor, compound);
}

/// Gives the vectors of `destination` the widths of those of `source`, without connecting anything, and copies the
/// members that are no signals. A vector that already has another width is a design error.
template<Compound T>
void constructFrom(const T& source, T& destination) {
    internal::ConstructFromVisitor visitor;
    visitCompound(visitor, destination, source);
}

/// A copy in which every signal is registered on the current clock. Bits keep their reset values.
///
/// The result is const so that `v = reg(v)` assigns signal by signal. Moving a std::vector into `v` would replace its
/// signals instead, and so lose conditions and feedback.
template<Compound T>
[[nodiscard]] const T reg(const T& compound, const RegisterSettings& settings = {}) requires(!internal::Elementary<T>) {
    T registered = compound;
    internal::RegisterVisitor visitor(settings);
    visitCompound(visitor, registered);
    return registered;
}

} // namespace tsvl
