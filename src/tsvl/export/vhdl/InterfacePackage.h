#pragma once

#include "tsvl/export/vhdl/InterfacePackageContent.h"
#include "tsvl/export/vhdl/Package.h"

#include <string_view>

namespace tsvl::vhdl {

/// The package of an InterfacePackageContent, which must outlive it.
class InterfacePackage : public Package {
public:
    /// A design error if the package cannot have exactly the content's name, or a value is too large for a natural.
    InterfacePackage(AST& ast, const InterfacePackageContent& content);

private:
    void writeDeclarations(std::ostream& stream) const override;
    void writeConstant(std::ostream& stream, std::string_view name, std::string_view type, std::string_view value,
                       std::string_view comment) const;

    const InterfacePackageContent& m_content;
};

} // namespace tsvl::vhdl
