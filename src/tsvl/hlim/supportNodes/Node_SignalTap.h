#pragma once

#include "tsvl/hlim/Node.h"

#include <variant>

namespace tsvl::hlim {

/// An assertion, warning or debug message of the simulation, put together from texts and the values of its inputs
/// whenever a settled state triggers it.
class Node_SignalTap : public Node<Node_SignalTap> {
public:
    enum Level : uint32_t {
        LVL_ASSERT,
        LVL_WARN,
        LVL_DEBUG,
        LVL_SILENT ///< Reports nothing; marks input 0 for the waveform recorders.
    };

    /// The last two take input 0 as a one-bit condition, and also fire when it is undefined or unconnected.
    enum Trigger : uint32_t { TRIG_ALWAYS, TRIG_FIRST_INPUT_HIGH, TRIG_FIRST_INPUT_LOW };

    /// Stands for the value of one of the tap's inputs, in binary.
    struct SignalPart {
        uint32_t inputIdx = 0;
    };
    using MessagePart = std::variant<std::string, SignalPart>;

    [[nodiscard]] Level getLevel() const { return m_level; }
    void setLevel(Level level) { m_level = level; }
    [[nodiscard]] Trigger getTrigger() const { return m_trigger; }
    void setTrigger(Trigger trigger) { m_trigger = trigger; }

    [[nodiscard]] const std::vector<MessagePart>& getMessageParts() const { return m_messageParts; }
    void addMessagePart(MessagePart part);

    /// Returns the index of the new input.
    size_t addInput(NodePort driver);

    [[nodiscard]] std::string getTypeName() const override;
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t) const override { return {}; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    void simulateCommit(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                        const size_t* inputOffsets) const override;

    [[nodiscard]] bool hasSideEffects() const override { return true; }

private:
    [[nodiscard]] bool isTriggered(const sim::BitVectorState& state, const size_t* inputOffsets) const;
    [[nodiscard]] std::string composeMessage(const sim::BitVectorState& state, const size_t* inputOffsets) const;

    Level m_level = LVL_DEBUG;
    Trigger m_trigger = TRIG_ALWAYS;
    std::vector<MessagePart> m_messageParts;
};

} // namespace tsvl::hlim
