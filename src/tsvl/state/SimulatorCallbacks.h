#pragma once

#include "tsvl/utils/Rational.h"

#include <string>
#include <vector>

namespace tsvl::hlim {
class BaseNode;
class Clock;
struct NodePort;
} // namespace tsvl::hlim

namespace tsvl::sim {

class BitVectorState;

/// An observer of a simulation run. Every hook does nothing by default. Times are in seconds.
class SimulatorCallbacks {
public:
    virtual ~SimulatorCallbacks() = default;

    virtual void onAnnotationStart(const utils::Rational& time, const std::string& id, const std::string& description);
    virtual void onAnnotationEnd(const utils::Rational& time, const std::string& id);

    /// The resets have their first levels and the circuit is evaluated; no process has started yet.
    virtual void onPowerOn();
    /// The values of the current time step are final.
    virtual void onCommitState();
    /// The time has moved on; no event of the new time is applied yet.
    virtual void onNewTick(const utils::Rational& time);
    /// On an active edge, the clock's registers have already advanced.
    virtual void onClock(const hlim::Clock* clock, bool level);
    /// `level` is that of the reset line, whichever level is the active one.
    virtual void onReset(const hlim::Clock* clock, bool level);

    virtual void onDebugMessage(const hlim::BaseNode* source, std::string message);
    virtual void onWarning(const hlim::BaseNode* source, std::string message);
    virtual void onAssert(const hlim::BaseNode* source, std::string message);

    /// A process assigned a value. `output` is the input pin's, not necessarily the one its handle named.
    virtual void onSimProcOutputOverridden(const hlim::NodePort& output, const BitVectorState& value);
    virtual void onSimProcOutputRead(const hlim::NodePort& output, const BitVectorState& value);
};

/// Forwards every hook to its observers, in the order in which they were added.
class CallbackDispatcher final : public SimulatorCallbacks {
public:
    /// The observer is not owned and must outlive the last hook. Not to be called from within a hook.
    void add(SimulatorCallbacks* observer) { m_callbacks.push_back(observer); }
    [[nodiscard]] bool empty() const { return m_callbacks.empty(); }

    void onAnnotationStart(const utils::Rational& time, const std::string& id, const std::string& description) override;
    void onAnnotationEnd(const utils::Rational& time, const std::string& id) override;
    void onPowerOn() override;
    void onCommitState() override;
    void onNewTick(const utils::Rational& time) override;
    void onClock(const hlim::Clock* clock, bool level) override;
    void onReset(const hlim::Clock* clock, bool level) override;
    void onDebugMessage(const hlim::BaseNode* source, std::string message) override;
    void onWarning(const hlim::BaseNode* source, std::string message) override;
    void onAssert(const hlim::BaseNode* source, std::string message) override;
    void onSimProcOutputOverridden(const hlim::NodePort& output, const BitVectorState& value) override;
    void onSimProcOutputRead(const hlim::NodePort& output, const BitVectorState& value) override;

private:
    template<class Hook, class... Arguments>
    void dispatch(Hook hook, const Arguments&... arguments) {
        for (SimulatorCallbacks* observer : m_callbacks)
            (observer->*hook)(arguments...);
    }

    std::vector<SimulatorCallbacks*> m_callbacks;
};

} // namespace tsvl::sim
