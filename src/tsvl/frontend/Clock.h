#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"
#include "tsvl/frontend/ClockConfig.h"
#include "tsvl/frontend/ScopeStack.h"

namespace tsvl {

struct RegisterSettings {
    bool allowRetimingBackward = false;
    bool allowRetimingForward = false;
};

/// A handle on a clock of the current design; copies name the same clock.
class Clock {
public:
    /// A new root clock.
    explicit Clock(const ClockConfig& config);
    explicit Clock(uint64_t frequencyInHz);
    /// A clock that the circuit already has.
    explicit Clock(hlim::Clock* clock) : m_clock(clock) {}

    [[nodiscard]] Clock deriveClock(const ClockConfig& config) const;

    [[nodiscard]] hlim::Clock* getClk() const { return m_clock; }

    /// The value one cycle later. Inside a conditional scope the register loads only while the condition holds.
    [[nodiscard]] BVec operator()(const BVec& signal, const RegisterSettings& settings = {}) const;
    [[nodiscard]] BVec operator()(const BVec& signal, const BVec& reset, const RegisterSettings& settings = {}) const;
    /// Resets to the bit's own reset value, if it has one, and hands that on to the result.
    [[nodiscard]] Bit operator()(const Bit& signal, const RegisterSettings& settings = {}) const;
    [[nodiscard]] Bit operator()(const Bit& signal, const Bit& reset, const RegisterSettings& settings = {}) const;

private:
    void applyConfig(const ClockConfig& config);

    hlim::Clock* m_clock = nullptr;
};

/// Supplies the clock of registers and memory ports that name none.
class ClockScope : public ScopeStack<ClockScope> {
public:
    explicit ClockScope(const Clock& clock) : m_clock(clock) {}

    /// A design error outside every clock scope.
    [[nodiscard]] static const Clock& getClk();

private:
    Clock m_clock;
};

/// The register operations of the current clock.
[[nodiscard]] BVec reg(const BVec& signal, const RegisterSettings& settings = {});
[[nodiscard]] BVec reg(const BVec& signal, const BVec& reset, const RegisterSettings& settings = {});
[[nodiscard]] Bit reg(const Bit& signal, const RegisterSettings& settings = {});
[[nodiscard]] Bit reg(const Bit& signal, const Bit& reset, const RegisterSettings& settings = {});

} // namespace tsvl
