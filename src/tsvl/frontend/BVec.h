#pragma once

#include "tsvl/frontend/Bit.h"
#include "tsvl/frontend/Selection.h"
#include "tsvl/frontend/Signal.h"

#include <climits>
#include <compare>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace tsvl {

template<class T>
concept IntegerLiteral = std::integral<T> && !BitLiteral<T>;

class BVec;

/// What a vector falls back to where it would otherwise depend on its own final value.
class BVecDefaultValue {
public:
    explicit BVecDefaultValue(const BVec& value);
    BVecDefaultValue& operator=(const BVec& value);

    [[nodiscard]] hlim::NodePort getNodePort() const { return m_nodePort; }

private:
    hlim::CountedNodePort m_nodePort;
};

/// A vector of bits, or a view on some bits of another vector. Assigning a wider value widens it; a narrower value is
/// widened by its own expansion policy.
///
/// A copy reads the current value of its source. A move does so too, and then drives the source with the final value
/// of the target, so a container of vectors must never reallocate.
class BVec : public ElementarySignal {
public:
    /// The bits of the signal node that a vector shows.
    struct Range {
        Range() = default;
        /// The bits that `s` selects within `r`; a design error if they are not all there.
        Range(const Selection& s, const Range& r);

        [[nodiscard]] size_t bitOffset(size_t idx) const;
        auto operator<=>(const Range&) const = default;

        size_t width = 0;
        size_t offset = 0;
        size_t stride = 1;
        /// True for a view.
        bool subset = false;
    };

    /// Walks the bit views, lowest first.
    template<class Vector>
    struct BitIterator {
        [[nodiscard]] auto& operator*() const { return (*vector)[index]; }
        BitIterator& operator++() {
            ++index;
            return *this;
        }
        bool operator==(const BitIterator&) const = default;

        Vector* vector;
        size_t index;
    };

    /// Without a node: the first width or value that is assigned makes one.
    BVec();
    BVec(const BVec& other);
    BVec(BVec&& other);
    explicit BVec(BitWidth width, Expansion policy = Expansion::none);
    explicit BVec(const SignalReadPort& value);
    BVec(const BVecDefaultValue& defaultValue);
    /// A constant in the notation of parseBVec(), without an expansion policy.
    BVec(const char* literal);
    /// A constant of the fewest bits that hold `value`, which widens as the number would. The exception is -1: it
    /// has as many one bits as its type, and widens with zeros.
    template<IntegerLiteral T>
    BVec(T value) : BVec(makeConstant(value)) {}
    /// A view on `range` of another vector's node.
    BVec(hlim::Node_Signal* node, const Range& range, Expansion policy, uint64_t initialScopeId);
    ~BVec() override;

    /// A source without a node changes nothing.
    BVec& operator=(const BVec& other);
    BVec& operator=(BVec&& other);
    /// Only for a vector without a node.
    BVec& operator=(BitWidth width);
    BVec& operator=(const BVecDefaultValue& defaultValue);
    BVec& operator=(std::string_view literal);
    BVec& operator=(const char* literal) { return *this = std::string_view(literal); }
    template<IntegerLiteral T>
    BVec& operator=(T value) {
        assign(makeConstant(value));
        return *this;
    }

    [[nodiscard]] size_t size() const { return m_range.width; }
    [[nodiscard]] BitWidth getWidth() const { return BitWidth(size()); }

    /// Widens a vector whose final value nothing reads yet, by its expansion policy.
    void resize(size_t width);

    /// Views live as long as the vector. Assigning to one replaces just its bits.
    [[nodiscard]] Bit& operator[](size_t idx) { return aliasBit(idx); }
    [[nodiscard]] const Bit& operator[](size_t idx) const { return aliasBit(idx); }
    [[nodiscard]] Bit& lsb() { return aliasNodeBit(validRange().bitOffset(0)); }
    [[nodiscard]] const Bit& lsb() const { return aliasNodeBit(validRange().bitOffset(0)); }
    /// Stays the top bit when the vector widens.
    [[nodiscard]] Bit& msb() { return aliasMsb(); }
    [[nodiscard]] const Bit& msb() const { return aliasMsb(); }
    [[nodiscard]] BVec& aliasRange(const Range& range) { return findOrCreateAlias(range); }
    [[nodiscard]] const BVec& aliasRange(const Range& range) const { return findOrCreateAlias(range); }
    [[nodiscard]] BVec& operator()(const Selection& selection) { return aliasRange({selection, validRange()}); }
    [[nodiscard]] const BVec& operator()(const Selection& selection) const {
        return aliasRange({selection, validRange()});
    }
    [[nodiscard]] BVec& operator()(int64_t offset, int64_t width, size_t stride = 1) {
        return (*this)(Selection{offset, width, stride});
    }
    [[nodiscard]] const BVec& operator()(int64_t offset, int64_t width, size_t stride = 1) const {
        return (*this)(Selection{offset, width, stride});
    }

    /// The views on all bits, lowest first.
    [[nodiscard]] std::vector<std::reference_wrapper<Bit>> bitAliases();

    [[nodiscard]] BitIterator<BVec> begin() { return {this, 0}; }
    [[nodiscard]] BitIterator<BVec> end() { return {this, size()}; }
    [[nodiscard]] BitIterator<const BVec> begin() const { return {this, 0}; }
    [[nodiscard]] BitIterator<const BVec> end() const { return {this, size()}; }

    [[nodiscard]] hlim::ConnectionType connType() const final { return {hlim::ConnectionType::BITVEC, size()}; }
    [[nodiscard]] SignalReadPort readPort() const final;
    [[nodiscard]] SignalReadPort outPort() const final;
    /// For a view, the current value of the whole vector.
    [[nodiscard]] SignalReadPort rawReadPort() const { return SignalReadPort(currentDriver(), m_expansionPolicy); }
    void assign(SignalReadPort value, bool ignoreConditions = false) final;
    void setName(std::string name) override;

private:
    template<IntegerLiteral T>
    static SignalReadPort makeConstant(T value) {
        if constexpr (std::signed_integral<T>)
            if (value < 0)
                return makeNegativeConstant(value, sizeof(T) * CHAR_BIT);
        return makeNaturalConstant(static_cast<uint64_t>(value));
    }
    static SignalReadPort makeNaturalConstant(uint64_t value);
    static SignalReadPort makeNegativeConstant(int64_t value, size_t typeWidth);

    void initialize(size_t width, Expansion policy);
    void assignWider(hlim::NodePort value, const ConditionalScope* scope);
    [[nodiscard]] hlim::NodePort extractRange(hlim::NodePort wholeValue) const;
    [[nodiscard]] hlim::NodePort replaceRange(hlim::NodePort value) const;

    /// A design error for a vector without a node.
    [[nodiscard]] const Range& validRange() const;
    [[nodiscard]] Bit& aliasBit(size_t idx) const;
    [[nodiscard]] Bit& aliasMsb() const;
    [[nodiscard]] Bit& aliasNodeBit(size_t offset) const;
    [[nodiscard]] BVec& findOrCreateAlias(const Range& range) const;

    Range m_range;
    Expansion m_expansionPolicy = Expansion::none;
    /// By their offset in the node. Both kinds of view are made on first use.
    mutable std::map<size_t, Bit> m_bitAliases;
    mutable std::map<Range, std::unique_ptr<BVec>> m_rangeAliases;
    /// What a view read last; it serves for as long as its input is the node's driver.
    mutable hlim::CountedNodePort m_readPort;
};

/// The value with `increment` more bits on top. The result keeps the policy, so `ext(v, 0_b, policy)` is `v` ready to
/// be widened wherever it is used.
[[nodiscard]] BVec ext(const ElementarySignal& signal, BitWidth increment, Expansion policy);
/// By the signal's own policy; a bit has none.
[[nodiscard]] BVec ext(const ElementarySignal& signal, BitWidth increment = 0_b);
[[nodiscard]] BVec zext(const ElementarySignal& signal, BitWidth increment = 0_b);

} // namespace tsvl
