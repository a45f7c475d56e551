#pragma once

#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/RegisterConfig.h"
#include "tsvl/postprocessing/MemoryGroup.h"

namespace tsvl::vhdl {

/// The entity of a memory that synthesis is to infer: an array signal, one process for the reads without latency, and
/// one for each clock edge. A read at the edge of a write to the same word gives the old content.
class GenericMemoryEntity : public Entity {
public:
    using Entity::Entity;

    /// `nodeGroup` must carry a lowered MemoryGroup.
    void buildFrom(const hlim::NodeGroup* nodeGroup) override;
    void extractSignals() override;
    void allocateNames() override;

private:
    struct ReadPort {
        const hlim::Node_MemPort* node;
        std::vector<const hlim::Node_Register*> registers;
        hlim::NodePort dataOutput;
        std::vector<std::string> stageNames; ///< The signal of each register.
    };

    /// What happens at one kind of edge of one clock pin.
    struct ClockedPorts {
        std::vector<const hlim::Node_MemPort*> writePorts;
        std::vector<const ReadPort*> readPorts;
    };

    void addWritePort(const hlim::Node_MemPort* port);
    void addReadPort(const hlim::MemoryGroup::ReadPort& port);
    void determineGeometry(const hlim::MemoryGroup& memoryGroup);
    [[nodiscard]] bool hasInitialContent() const;

    void writeDeclarations(std::ostream& stream, AttributeWriter& attributes) const override;
    void writeInitialContent(std::ostream& stream) const;

    void writeStatements(std::ostream& stream, int indentation) const override;
    void writeUnclockedProcess(std::ostream& stream, const std::vector<const ReadPort*>& ports) const;
    void writeClockedProcess(std::ostream& stream, const RegisterConfig& edge, const ClockedPorts& ports) const;
    void writeWrite(std::ostream& stream, const hlim::Node_MemPort& port) const;
    void writeRegisteredRead(std::ostream& stream, const ReadPort& port) const;
    /// Nothing unless the register of this stage has a reset of this type.
    void writeStageReset(std::ostream& stream, int depth, const ReadPort& port, size_t stage,
                         RegisterConfig::ResetType type) const;

    /// The element of the array that the port addresses.
    [[nodiscard]] std::string formatWord(const hlim::Node_MemPort& port) const;
    /// That element in the type of the port's data output.
    [[nodiscard]] std::string formatRead(const ReadPort& port) const;

    const hlim::Node_Memory* m_memory = nullptr;
    std::vector<const hlim::Node_MemPort*> m_writePorts;
    std::vector<ReadPort> m_readPorts;
    size_t m_wordWidth = 0;
    size_t m_numWords = 0;
};

} // namespace tsvl::vhdl
