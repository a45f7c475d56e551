#pragma once

#include <iosfwd>
#include <string>

namespace tsvl::vhdl {

class AST;

/// A package that every generated entity uses.
class Package {
public:
    Package(AST& ast, const std::string& desiredName);
    virtual ~Package() = default;

    [[nodiscard]] const std::string& getName() const { return m_name; }

    /// The whole design unit, from the file header to the end of the package body.
    void writeVHDL(std::ostream& stream) const;
    void writeUseClause(std::ostream& stream) const;

protected:
    virtual void writeDeclarations(std::ostream& stream) const = 0;
    virtual void writeBody(std::ostream&) const {}

    std::ostream& indent(std::ostream& stream, int depth) const;

    const AST& m_ast;
    std::string m_name;
};

} // namespace tsvl::vhdl
