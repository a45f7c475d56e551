#pragma once

#include "tsvl/hlim/Attributes.h"
#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// The storage of a memory: its size, its content at power-on and where it should be placed. All access goes through
/// the Node_MemPort nodes attached to it.
class Node_Memory : public Node<Node_Memory> {
public:
    enum class MemType : uint32_t { DONT_CARE, SMALL, MEDIUM, LARGE, EXTERNAL };

    /// Each attached port has a WRITE_DEPENDENCY input of its own.
    struct Inputs {
        enum : size_t { INITIALIZATION_DATA, WRITE_DEPENDENCY };
    };
    struct Outputs {
        enum : size_t { INITIALIZATION_ADDR, READ_DEPENDENCY, COUNT };
    };

    static constexpr size_t NO_READ_LATENCY = ~size_t{0};
    /// The instance setting that names a memory's kind, among those that the target device offers.
    static constexpr std::string_view KIND_SETTING = "memory_block";

    Node_Memory();

    /// In bits.
    [[nodiscard]] size_t getSize() const;

    /// Both replace the size too, and so are refused once an initialization network is attached. The second
    /// allocates nothing.
    void setPowerOnState(sim::BitVectorState powerOnState);
    void setUndefinedPowerOnState(size_t size);
    /// Keeps the size; what a shorter state leaves over becomes undefined.
    void assignPowerOnState(const sim::BitVectorState& powerOnState);

    /// Whether any bit is defined at power-on.
    [[nodiscard]] bool hasDefinedPowerOnState() const;
    /// Allocates the state of an undefined memory, which can be huge: ask `getSize` and `hasDefinedPowerOnState` first.
    [[nodiscard]] const sim::BitVectorState& getPowerOnState() const;
    /// Allocates nothing: null stands for a state that is all undefined.
    [[nodiscard]] const sim::BitVectorState* findPowerOnState() const { return m_powerOnState.get(); }
    /// For changes in place, of the size too. Clones share their state, so the reference ends with the next clone.
    [[nodiscard]] sim::BitVectorState& editPowerOnState();

    /// Sizes INITIALIZATION_ADDR for words of this width; 0 declares no network. Refused once one is attached.
    void setInitializationNetworkDataWidth(size_t width);
    [[nodiscard]] size_t getInitializationDataWidth() const { return m_initializationDataWidth; }

    /// A latency that is given is also recorded in the properties of the memory's group.
    void setType(MemType type, size_t requiredReadLatency = NO_READ_LATENCY);
    [[nodiscard]] MemType getType() const { return m_type; }
    [[nodiscard]] size_t getRequiredReadLatency() const { return m_requiredReadLatency; }

    /// Applies the settings "prefix" and "attributes" of the memory's group.
    void loadConfig();

    [[nodiscard]] MemoryAttributes& getAttribs() { return m_attributes; }
    [[nodiscard]] const MemoryAttributes& getAttribs() const { return m_attributes; }
    [[nodiscard]] bool hasNoConflicts() const { return m_attributes.noConflicts; }
    /// Also drops the order among the attached ports. `getAttribs().noConflicts` is the flag alone.
    void setNoConflicts();

    /// Returns the index of the new input.
    size_t createWriteDependencyInputPort();
    /// The last input's driver takes the freed index.
    void destroyWriteDependencyInputPort(size_t inputPort);

    /// In the order of READ_DEPENDENCY's consumers.
    [[nodiscard]] std::vector<Node_MemPort*> getPorts() const;
    /// The first port that no other is ordered after; null without ports.
    [[nodiscard]] Node_MemPort* getLastPort() const;
    /// 0 without ports.
    [[nodiscard]] size_t getMaxPortWidth() const;
    /// All ones without ports.
    [[nodiscard]] size_t getMinPortWidth() const;
    /// In words of the narrowest port.
    [[nodiscard]] size_t getMaxDepth() const;
    [[nodiscard]] bool isROM() const;

    [[nodiscard]] std::string getTypeName() const override { return "memory"; }
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t outputPort) const override;
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override;

    /// The one block is the content.
    [[nodiscard]] std::vector<size_t> getInternalStateSizes() const override { return {getSize()}; }
    void simulatePowerOn(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                         const size_t* outputOffsets, ResetValueSource& resetValues) const override;
    void simulateEvaluate(sim::SimulatorCallbacks& callbacks, sim::BitVectorState& state, const size_t* internalOffsets,
                          const size_t* inputOffsets, const size_t* outputOffsets) const override;

    void estimateSignalDelay(SignalDelay&) override {}

private:
    void sizeInitializationAddress(size_t size, size_t dataWidth);

    /// Shared with clones until one of them changes it. Null stands for `m_undefinedSize` undefined bits.
    mutable std::shared_ptr<sim::BitVectorState> m_powerOnState;
    size_t m_undefinedSize = 0;
    MemType m_type = MemType::DONT_CARE;
    MemoryAttributes m_attributes;
    size_t m_initializationDataWidth = 0;
    size_t m_requiredReadLatency = 0;
};

} // namespace tsvl::hlim

template<>
struct tsvl::utils::EnumNames<tsvl::hlim::Node_Memory::MemType> {
    static constexpr std::string_view typeName = "tsvl::hlim::Node_Memory::MemType";
    static constexpr std::array names{"DONT_CARE", "SMALL", "MEDIUM", "LARGE", "EXTERNAL"};
};
