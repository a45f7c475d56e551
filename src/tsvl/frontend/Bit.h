#pragma once

#include "tsvl/frontend/Signal.h"

#include <concepts>
#include <optional>

namespace tsvl {

/// true, false, '0', '1', or 'x' for an undefined bit.
template<class T>
concept BitLiteral = std::same_as<T, bool> || std::same_as<T, char>;

class Bit;

/// What a bit falls back to where it would otherwise depend on its own final value.
class BitDefaultValue {
public:
    explicit BitDefaultValue(const Bit& value);
    BitDefaultValue& operator=(const Bit& value);

    [[nodiscard]] hlim::NodePort getNodePort() const { return m_nodePort; }

private:
    hlim::CountedNodePort m_nodePort;
};

/// One logic value of a design, or a view on one bit of a vector.
///
/// A copy reads the current value of its source. A move does so too, and then drives the source with the final value
/// of the target, so a container of bits must never reallocate.
class Bit : public ElementarySignal {
public:
    /// As the offset of a view: the top bit, however wide the vector becomes.
    static constexpr size_t MSB_OFFSET = 0xFFFFFFFF;

    Bit();
    Bit(const Bit& other);
    Bit(Bit&& other);
    explicit Bit(const SignalReadPort& value);
    Bit(const BitDefaultValue& defaultValue);
    template<BitLiteral T>
    Bit(T value) : Bit(makeConstant(value)) {}
    /// A view on bit `offset` of a vector's node.
    Bit(hlim::Node_Signal* node, size_t offset, uint64_t initialScopeId);

    /// Copying and moving hand on the reset value too.
    Bit& operator=(const Bit& other);
    Bit& operator=(Bit&& other);
    Bit& operator=(const BitDefaultValue& defaultValue);
    template<BitLiteral T>
    Bit& operator=(T value) {
        assign(makeConstant(value));
        return *this;
    }

    /// The value that a register made from this bit takes in reset.
    void setResetValue(bool v) { m_resetValue = v; }
    void setResetValue(char v);
    [[nodiscard]] std::optional<bool> getResetValue() const { return m_resetValue; }

    /// A bit that follows every later assignment to this one.
    [[nodiscard]] Bit finalValue() const { return Bit(outPort()); }

    [[nodiscard]] hlim::ConnectionType connType() const final { return {hlim::ConnectionType::BOOL, 1}; }
    [[nodiscard]] SignalReadPort readPort() const final;
    [[nodiscard]] SignalReadPort outPort() const final;
    /// For a view, the current value of the whole vector.
    [[nodiscard]] SignalReadPort rawReadPort() const { return SignalReadPort(currentDriver()); }
    void assign(SignalReadPort value, bool ignoreConditions = false) final;

private:
    static SignalReadPort makeConstant(bool value);
    static SignalReadPort makeConstant(char value);

    [[nodiscard]] SignalReadPort extractFrom(hlim::NodePort value) const;
    [[nodiscard]] size_t offsetWithin(size_t width) const;

    size_t m_offset = 0;
    std::optional<bool> m_resetValue;
};

} // namespace tsvl
