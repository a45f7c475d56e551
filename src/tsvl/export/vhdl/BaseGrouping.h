#pragma once

#include "tsvl/export/vhdl/NamespaceScope.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/Node.h"

#include <set>
#include <string>
#include <vector>

namespace tsvl::vhdl {

class AST;
class AttributeWriter;
class Entity;

/// A region of the VHDL that holds nodes: an entity, a block or a process. It sorts the outputs that it touches into
/// those that enter it, those that leave it and those it declares. Clocks, resets and pins travel up to the top entity.
///
/// The tree is built from the top; then `extractSignals` and `allocateNames` each run once over all of it.
class BaseGrouping {
public:
    using Ports = std::set<hlim::NodePort>;
    using Clocks = hlim::SerialSet<const hlim::Clock>;
    using IoPins = hlim::SerialSet<const hlim::Node_Pin>;

    /// Where the consumers of an output lie.
    struct ConsumerLocations {
        bool here = false;
        bool below = false;
        bool outside = false;
    };

    BaseGrouping(AST& ast, BaseGrouping* parent, NamespaceScope& parentScope);
    virtual ~BaseGrouping() = default;

    /// The label of the grouping in its parent; empty for the top entity.
    [[nodiscard]] virtual std::string getInstanceName() const { return m_name; }
    virtual void extractSignals() = 0;
    virtual void allocateNames() = 0;
    /// Whether `driver` is declared as a signal or variable here or below. If so, appends the groupings from the
    /// declaring one up to this one. Must not be asked for a pin.
    virtual bool findLocalDeclaration(hlim::NodePort driver, std::vector<const BaseGrouping*>& reversePath) const;

    [[nodiscard]] AST& getAST() const { return m_ast; }
    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] const std::string& getComment() const { return m_comment; }
    [[nodiscard]] BaseGrouping* getParent() const { return m_parent; }
    [[nodiscard]] NamespaceScope& getNamespaceScope() { return m_namespaceScope; }
    [[nodiscard]] const NamespaceScope& getNamespaceScope() const { return m_namespaceScope; }

    [[nodiscard]] const Ports& getInputs() const { return m_inputs; }
    [[nodiscard]] const Ports& getOutputs() const { return m_outputs; }
    [[nodiscard]] const Ports& getLocalSignals() const { return m_localSignals; }
    [[nodiscard]] const Ports& getConstants() const { return m_constants; }
    /// Clock pin sources, in the order of their ports.
    [[nodiscard]] const Clocks& getInputClocks() const { return m_clocks; }
    /// Reset pin sources, in the order of their ports.
    [[nodiscard]] const Clocks& getInputResets() const { return m_resets; }
    [[nodiscard]] const IoPins& getIoPins() const { return m_ioPins; }

    /// Whether `port` is in one of the four sets of ports, and so is read by name.
    [[nodiscard]] bool hasName(hlim::NodePort port) const;

    /// Whether `ancestor` stands anywhere above this grouping.
    [[nodiscard]] bool isChildOf(const BaseGrouping* ancestor) const;
    /// The nearest entity above this grouping, or null.
    [[nodiscard]] const Entity* getEnclosingEntity() const;
    [[nodiscard]] bool isProducedExternally(const hlim::BaseNode* node) const;
    [[nodiscard]] bool isConsumedExternally(hlim::NodePort output) const { return locateConsumers(output).outside; }
    /// Counts only the consumers that the VHDL reads.
    [[nodiscard]] ConsumerLocations locateConsumers(hlim::NodePort output) const;

protected:
    [[nodiscard]] const CodeFormatting& formatting() const;
    std::ostream& indent(std::ostream& stream, int depth) const { return formatting().indent(stream, depth); }

    /// Makes `driver` an input if it is connected and produced outside.
    void addInputIfExternal(hlim::NodePort driver);
    /// Makes `output` an output if it is consumed outside, else a local signal.
    void addOutputOrLocalSignal(hlim::NodePort output);
    /// No port may be in two of the four sets.
    void verifySignalUnique() const;

    void allocateSignalNames(const Ports& ports, CodeFormatting::SignalType signalType);

    /// The constants, the local signals and their attributes, one level deeper than `indentation`.
    void writeLocalDeclarations(std::ostream& stream, bool asVariables, int indentation,
                                AttributeWriter& attributes) const;

    AST& m_ast;
    NamespaceScope m_namespaceScope;
    BaseGrouping* m_parent;
    std::string m_name;
    std::string m_comment;
    Ports m_constants;
    Ports m_localSignals;
    Ports m_inputs;
    Ports m_outputs;
    Clocks m_clocks;
    Clocks m_resets;
    IoPins m_ioPins;
};

/// The name that the design gave the value, or else the best one that can be inferred.
[[nodiscard]] std::string findDesiredSignalName(hlim::NodePort nodePort);

/// STD_LOGIC for a single bit, UNSIGNED for a vector of any width.
[[nodiscard]] VHDLDataType chooseDataTypeFromOutput(hlim::NodePort nodePort);

} // namespace tsvl::vhdl
