#pragma once

#include "tsvl/export/vhdl/VHDLSignalDeclaration.h"
#include "tsvl/hlim/NodePort.h"
#include "tsvl/simulation/ValueView.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsvl::hlim {
class Clock;
}

namespace tsvl::sim {
class Simulator;
}

namespace tsvl::vhdl {

class Entity;
class LiveLogic;

/// The ports of the top entity, and what a simulation has done to them in the current tick. Values are not copied:
/// when the tick ends they are taken from the simulator, so a check expects what the pin settled to, however early the
/// process read it.
class TestbenchPorts {
public:
    /// A clock or reset line.
    struct Line {
        std::string name;
        const hlim::Clock* clock;
        std::optional<bool> newLevel = {}; ///< Of a reset that changed in this tick.
    };

    struct Pin {
        VHDLSignalDeclaration declaration;
        bool isInput;
        hlim::NodePort output; ///< An input pin's own, an output pin's driver.
        sim::ValueView value = {};
        bool assigned = false;
        bool read = false;

        [[nodiscard]] bool isAnyBitDefined() const;
    };

    explicit TestbenchPorts(const Entity& top);
    TestbenchPorts(const TestbenchPorts&) = delete;
    TestbenchPorts& operator=(const TestbenchPorts&) = delete;

    /// In the order of the entity.
    [[nodiscard]] const std::vector<Line>& getClocks() const { return m_clocks; }
    [[nodiscard]] const std::vector<Line>& getResets() const { return m_resets; }
    [[nodiscard]] const std::vector<Pin>& getPins() const { return m_pins; }
    /// Of the clocks, then the resets, then the pins.
    [[nodiscard]] std::vector<std::string> getNames() const;

    /// Finds the pins' values in a compiled simulator and forgets all that was noted.
    void attach(const sim::Simulator& simulator);

    /// Ignores a reset that is no port.
    void noteReset(const hlim::Clock* clock, bool level);
    void noteAssignment(hlim::NodePort inputPin);
    /// Notes every output pin that carries the value, or else the input pin whose own output it is. False if there is
    /// neither.
    [[nodiscard]] bool noteRead(hlim::NodePort output);
    void clearNotes();

    [[nodiscard]] bool hasStimuli() const { return m_hasStimuli; }
    /// Both in the order of the names.
    template<class Visit>
    void forEachAssignedPin(const Visit& visit) const {
        for (const Pin* pin : m_inputsByName)
            if (pin->assigned)
                visit(*pin);
    }
    template<class Visit>
    void forEachChangedReset(const Visit& visit) const {
        for (const Line* reset : m_resetsByName)
            if (reset->newLevel)
                visit(reset->name, *reset->newLevel);
    }
    /// Each once, in the order of their first reads.
    [[nodiscard]] const std::vector<Pin*>& getReadPins() const { return m_readPins; }

private:
    [[nodiscard]] std::vector<Pin*> findPinsToCheck(hlim::NodePort output) const;

    const LiveLogic& m_logic;
    std::vector<Line> m_clocks;
    std::vector<Line> m_resets;
    std::vector<Pin> m_pins;

    std::vector<Pin*> m_inputsByName;
    std::vector<Line*> m_resetsByName;
    std::unordered_map<hlim::NodePort, Pin*> m_inputsByOutput;
    std::unordered_map<hlim::NodePort, std::vector<Pin*>> m_outputsBySource;
    /// For each output that a process has read, so that the graph is walked only once.
    std::unordered_map<hlim::NodePort, std::vector<Pin*>> m_pinsToCheck;

    bool m_hasStimuli = false;
    std::vector<Pin*> m_readPins;
};

} // namespace tsvl::vhdl
