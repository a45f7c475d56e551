#pragma once

#include "tsvl/export/SynthesisTool.h"
#include "tsvl/hlim/NodePort.h"

namespace tsvl::vhdl {

class BaseGrouping;

/// Writes the synthesis attributes of one declarative region, declaring each before its first use. An entity and its
/// architecture are one region.
class AttributeWriter {
public:
    /// The lines stand one level deeper than `indentation`.
    AttributeWriter(std::ostream& stream, const BaseGrouping& grouping, int indentation)
        : m_stream(stream), m_grouping(grouping), m_depth(indentation + 1) {}

    /// What the tool asks for on the signal or variable of `port`: as a register, and through attribute nodes.
    void writeFor(hlim::NodePort port, std::string_view objectName, bool isVariable);
    void write(const ResolvedAttributes& attributes, std::string_view objectName, bool isVariable);

private:
    void declare(const std::string& name, const ResolvedAttribute& attribute);

    std::ostream& m_stream;
    const BaseGrouping& m_grouping;
    int m_depth;
    std::map<std::string, std::string> m_declaredTypes; ///< By name; both in lower case.
};

} // namespace tsvl::vhdl
