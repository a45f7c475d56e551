#pragma once

#include "tsvl/export/vhdl/CodeFormatting.h"
#include "tsvl/hlim/NodePort.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tsvl::hlim {
class Clock;
class Node_Pin;
} // namespace tsvl::hlim

namespace tsvl::vhdl {

/// The identifiers of one declarative region. It hands out names that are legal, not reserved, not longer than
/// MAX_IDENTIFIER_LENGTH and, whatever their case, not taken here or in an enclosing scope, and remembers which object
/// of the graph got which. A longer proposal is cut and, where the cut is taken, numbered like any other.
///
/// A desired name must not be empty, and a scope names an object only once. Look-ups go on in the enclosing scopes;
/// what they return lives as long as the scope that holds it.
class NamespaceScope {
public:
    NamespaceScope(const CodeFormatting& formatting, NamespaceScope* parent);
    NamespaceScope(const NamespaceScope&) = delete;
    NamespaceScope& operator=(const NamespaceScope&) = delete;

    std::string allocateSignalName(hlim::NodePort nodePort, const std::string& desiredName, VHDLDataType dataType,
                                   CodeFormatting::SignalType signalType);
    std::string allocateClockName(const hlim::Clock* clock, const std::string& desiredName);
    std::string allocateResetName(const hlim::Clock* clock, const std::string& desiredName);
    std::string allocateIoPinName(const hlim::Node_Pin* ioPin, const std::string& desiredName, VHDLDataType dataType);
    std::string allocatePackageName(const std::string& desiredName);
    std::string allocateEntityName(const std::string& desiredName);
    std::string allocateBlockName(const std::string& desiredName);
    std::string allocateProcessName(const std::string& desiredName, bool clocked);
    std::string allocateInstanceName(const std::string& desiredName);
    /// For a declaration that stands for no object of the graph. The name gets no prefix.
    std::string allocateAuxiliaryName(const std::string& desiredName);

    /// Keeps a name that is fixed elsewhere, such as a library's, from being handed out.
    void reserveName(std::string_view name);

    [[nodiscard]] bool isNameInUse(const std::string& lowerCaseName) const;

    [[nodiscard]] const VHDLSignalDeclaration& getNodePortName(hlim::NodePort nodePort) const;
    [[nodiscard]] const VHDLSignalDeclaration& getClockName(const hlim::Clock* clock) const;
    [[nodiscard]] const VHDLSignalDeclaration& getResetName(const hlim::Clock* clock) const;
    [[nodiscard]] const VHDLSignalDeclaration& getIoPinName(const hlim::Node_Pin* ioPin) const;

private:
    template<class Key>
    using Declarations = std::unordered_map<Key, VHDLSignalDeclaration>;
    using Proposal = std::function<std::string(unsigned attempt)>;
    using NamingRule = std::string (CodeFormatting::*)(std::string_view desiredName, unsigned attempt) const;

    std::string allocate(const std::string& desiredName, NamingRule rule);
    std::string allocate(const std::string& desiredName, const Proposal& propose);
    /// The first attempt of a series of retries that is not known to be taken.
    [[nodiscard]] unsigned nextAttempt(const std::string& series) const;
    template<class Key>
    [[nodiscard]] const VHDLSignalDeclaration& lookUp(Declarations<Key> NamespaceScope::*declarations, Key key,
                                                      const char* kind) const;

    const CodeFormatting& m_formatting;
    NamespaceScope* m_parent;
    std::unordered_set<std::string> m_namesInUse;
    /// What the regions directly inside this one have taken; they would hide a later declaration of such a name.
    std::unordered_set<std::string> m_namesInInnerRegions;
    std::unordered_map<std::string, unsigned> m_nextAttempts;
    Declarations<hlim::NodePort> m_nodeNames;
    Declarations<const hlim::Clock*> m_clockNames;
    Declarations<const hlim::Clock*> m_resetNames;
    Declarations<const hlim::Node_Pin*> m_ioPinNames;
};

/// The desired name for something that the design may have left without one.
[[nodiscard]] inline std::string orUnnamed(const std::string& name) {
    return name.empty() ? "unnamed" : name;
}

} // namespace tsvl::vhdl
