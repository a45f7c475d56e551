#pragma once

#include "tsvl/export/vhdl/BasicBlock.h"

namespace tsvl::vhdl {

/// A VHDL block statement, for an area that holds instances. The areas nested in it are merged into it.
class Block : public BasicBlock {
public:
    Block(BasicBlock& parent, const std::string& desiredName);

    void buildFrom(const hlim::NodeGroup* nodeGroup);
    void writeVHDL(std::ostream& stream) const;
};

} // namespace tsvl::vhdl
