#pragma once

#include "tsvl/hlim/Attributes.h"
#include "tsvl/hlim/ClockRational.h"
#include "tsvl/hlim/CreationSerial.h"
#include "tsvl/hlim/NodePort.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tsvl::hlim {

class DerivedClock;

/// A clock domain: its frequency, its reset, and the settings that its registers and memories inherit. A Circuit owns
/// its clocks.
class Clock : public CreationSerial {
public:
    enum class TriggerEvent { RISING, FALLING, RISING_AND_FALLING };

    Clock(const Clock&) = delete;
    virtual ~Clock();

    /// In Hz.
    [[nodiscard]] virtual ClockRational getAbsoluteFrequency() const = 0;
    /// All clocks start in phase.
    [[nodiscard]] ClockRational getPhaseOffset() const { return 0; }

    /// A clock with the same settings, apart from the reset length, that clocks nothing. A root clock takes no parent.
    [[nodiscard]] std::unique_ptr<Clock> cloneUnconnected(Clock* newParent) const;

    [[nodiscard]] const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] const std::string& getResetName() const { return m_resetName; }
    void setResetName(std::string name) { m_resetName = std::move(name); }
    [[nodiscard]] TriggerEvent getTriggerEvent() const { return m_triggerEvent; }
    void setTriggerEvent(TriggerEvent event) { m_triggerEvent = event; }
    /// Where the configuration sets the edge, such as "config value 'clocks/clk/clock_edge' (line 3)", for errors;
    /// empty where it does not.
    [[nodiscard]] const std::string& getTriggerEventPlace() const { return m_triggerEventPlace; }
    void setTriggerEventPlace(std::string place) { m_triggerEventPlace = std::move(place); }
    [[nodiscard]] bool isActiveEdge(bool rising) const {
        return m_triggerEvent != (rising ? TriggerEvent::FALLING : TriggerEvent::RISING);
    }
    [[nodiscard]] bool isPhaseSynchronousWithParent() const { return m_phaseSynchronousWithParent; }
    void setPhaseSynchronousWithParent(bool synchronous) { m_phaseSynchronousWithParent = synchronous; }
    [[nodiscard]] RegisterAttributes& getRegAttribs() { return m_regAttributes; }
    [[nodiscard]] const RegisterAttributes& getRegAttribs() const { return m_regAttributes; }

    [[nodiscard]] Clock* getParentClock() const { return m_parentClock; }
    [[nodiscard]] const std::vector<DerivedClock*>& getDerivedClocks() const { return m_derivedClocks; }

    /// Each (node, clock slot) that holds this clock. Detaching any of them empties the list that was returned.
    [[nodiscard]] const std::vector<NodePort>& getClockedNodes() const;

    /// The topmost clock reached through parents of the same name, frequency and phase.
    [[nodiscard]] Clock* getClockPinSource() const;
    /// The topmost clock reached through parents of the same reset name.
    [[nodiscard]] Clock* getResetPinSource() const;
    [[nodiscard]] bool inheritsResetFromParent() const;

    /// How long the reset must be held for this clock and all clocks derived from it: in seconds, and in its cycles.
    [[nodiscard]] ClockRational getMinResetTime() const;
    [[nodiscard]] size_t getMinResetCycles() const;

    /// What the users of this clock alone have asked for.
    [[nodiscard]] const ClockRational& getOwnMinResetTime() const { return m_minResetTime; }
    void setMinResetTime(ClockRational seconds) { m_minResetTime = seconds; }
    [[nodiscard]] size_t getOwnMinResetCycles() const { return m_minResetCycles; }
    void setMinResetCycles(size_t cycles) { m_minResetCycles = cycles; }

private:
    friend class BaseNode;
    friend class DerivedClock;
    friend class RootClock;

    Clock() = default;

    /// A clock of the same class and frequency.
    [[nodiscard]] virtual std::unique_ptr<Clock> allocateClone(Clock* newParent) const = 0;
    void copySettingsFrom(const Clock& other);

    void addClockedNode(NodePort slot);
    void removeClockedNode(NodePort slot);

    Clock* m_parentClock = nullptr;
    ClockRational m_minResetTime;
    size_t m_minResetCycles = 0;
    std::string m_name = "clk";
    std::string m_resetName = "reset";
    TriggerEvent m_triggerEvent = TriggerEvent::RISING;
    std::string m_triggerEventPlace;
    bool m_phaseSynchronousWithParent = true;
    RegisterAttributes m_regAttributes;
    std::set<NodePort> m_clockedNodes;
    mutable std::vector<NodePort> m_clockedNodeList; ///< Empty while out of date.
    std::vector<DerivedClock*> m_derivedClocks;
};

class RootClock : public Clock {
public:
    RootClock(std::string name, ClockRational frequency);

    [[nodiscard]] ClockRational getAbsoluteFrequency() const override { return m_absoluteFrequency; }

private:
    [[nodiscard]] std::unique_ptr<Clock> allocateClone(Clock* newParent) const override;

    ClockRational m_absoluteFrequency;
};

/// Starts out with its parent's frequency and settings.
class DerivedClock : public Clock {
public:
    explicit DerivedClock(Clock* parent);

    [[nodiscard]] ClockRational getAbsoluteFrequency() const override;

    [[nodiscard]] const ClockRational& getFrequencyMultiplier() const { return m_frequencyMultiplier; }
    void setFrequencyMultiplier(ClockRational multiplier) { m_frequencyMultiplier = multiplier; }

private:
    [[nodiscard]] std::unique_ptr<Clock> allocateClone(Clock* newParent) const override;

    ClockRational m_frequencyMultiplier = 1;
};

} // namespace tsvl::hlim

template<>
struct tsvl::utils::EnumNames<tsvl::hlim::Clock::TriggerEvent> {
    static constexpr std::string_view typeName = "tsvl::hlim::Clock::TriggerEvent";
    static constexpr std::array names{"RISING", "FALLING", "RISING_AND_FALLING"};
};
