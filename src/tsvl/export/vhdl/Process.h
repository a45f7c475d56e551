#pragma once

#include "tsvl/export/vhdl/BaseGrouping.h"

namespace tsvl::vhdl {

/// A VHDL process and the nodes that it computes.
class Process : public BaseGrouping {
public:
    Process(BaseGrouping& parent, const std::string& desiredName, bool clocked);

    void buildFrom(std::vector<const hlim::BaseNode*> nodes);
    void allocateNames() override;
    virtual void writeVHDL(std::ostream& stream, int indentation) const = 0;

protected:
    /// From the label to "BEGIN".
    void writeHead(std::ostream& stream, int indentation, std::string_view sensitivityList) const;
    void writeEnd(std::ostream& stream, int indentation) const;

    std::vector<const hlim::BaseNode*> m_nodes;
};

} // namespace tsvl::vhdl
