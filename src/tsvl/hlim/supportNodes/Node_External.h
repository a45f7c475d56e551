#pragma once

#include "tsvl/hlim/Node.h"

#include <map>

namespace tsvl::hlim {

/// The base of vendor primitives: components that the export instantiates from an outside VHDL library. The node's
/// name is the component's, and its port names are the formal ones. It is not simulated, so it belongs on the export
/// side of a Node_ExportOverride.
///
/// A primitive fills the protected members in its constructor; its `cloneUnconnected` ends in `copyBaseToClone`.
class Node_External : public Node<Node_External> {
public:
    /// Whether to instantiate an entity rather than a component.
    [[nodiscard]] bool isEntity() const { return m_isEntity; }
    [[nodiscard]] const std::string& getLibraryName() const { return m_libraryName; }
    /// Empty when the component is in no package.
    [[nodiscard]] const std::string& getPackageName() const { return m_packageName; }
    /// The values are VHDL text.
    [[nodiscard]] const std::map<std::string, std::string>& getGenericParameters() const { return m_genericParameters; }

    /// For each clock slot, the port that receives the clock or its reset; empty where there is none.
    [[nodiscard]] const std::vector<std::string>& getClockPortNames() const { return m_clockPortNames; }
    [[nodiscard]] const std::vector<std::string>& getResetPortNames() const { return m_resetPortNames; }

protected:
    Node_External() = default;

    void copyBaseToClone(BaseNode* clone) const override;

    bool m_isEntity = false;
    std::string m_libraryName;
    std::string m_packageName;
    std::map<std::string, std::string> m_genericParameters;
    std::vector<std::string> m_clockPortNames;
    std::vector<std::string> m_resetPortNames;
};

} // namespace tsvl::hlim
