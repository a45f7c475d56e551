#pragma once

#include "tsvl/export/vhdl/Package.h"

namespace tsvl::vhdl {

/// The conversions between BOOLEAN and STD_LOGIC that generated expressions call.
class HelperPackage : public Package {
public:
    explicit HelperPackage(AST& ast) : Package(ast, "TesvelHelperPackage") {}

private:
    void writeDeclarations(std::ostream& stream) const override;
    void writeBody(std::ostream& stream) const override;
};

} // namespace tsvl::vhdl
