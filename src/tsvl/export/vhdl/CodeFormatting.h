#pragma once

#include "tsvl/export/vhdl/VHDLSignalDeclaration.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace tsvl::hlim {
class BaseNode;
}

namespace tsvl::vhdl {

/// The house style of the generated VHDL: layout, comments and naming.
///
/// The `get...Name` operations only propose. A NamespaceScope asks with attempt 0, 1, 2, ... until a proposal is free,
/// so each attempt must give another one.
class CodeFormatting {
public:
    enum SignalType : unsigned {
        SIG_ENTITY_INPUT,
        SIG_ENTITY_OUTPUT,
        SIG_C_INPUT,
        SIG_C_OUTPUT,
        SIG_R_INPUT,
        SIG_R_OUTPUT,
        SIG_LOCAL_SIGNAL,
        SIG_LOCAL_VARIABLE,
        SIG_CONSTANT,
    };

    virtual ~CodeFormatting() = default;

    [[nodiscard]] const std::string& getIndentation() const { return m_indentation; }
    [[nodiscard]] const std::string& getFileHeader() const { return m_fileHeader; }
    [[nodiscard]] const std::string& getFilenameExtension() const { return m_filenameExtension; }

    /// Returns `stream`, to go on with the line.
    std::ostream& indent(std::ostream& stream, int depth) const;
    /// Every line of `comment`, empty ones too, indented and behind "-- ".
    void formatCommentLines(std::ostream& stream, int depth, std::string_view comment) const;
    /// One indented line for each item, all but the last ending in `separator`: the body of a port clause or map.
    void formatList(std::ostream& stream, int depth, std::span<const std::string> items, char separator) const;
    /// Ends an instantiation that the caller has begun at `depth`: with a port map, unless there is no port.
    void formatPortMap(std::ostream& stream, int depth, std::span<const std::string> associations) const;

    virtual void formatEntityComment(std::ostream& stream, std::string_view name, std::string_view comment) const = 0;
    virtual void formatBlockComment(std::ostream& stream, std::string_view name, std::string_view comment) const = 0;
    virtual void formatProcessComment(std::ostream& stream, int depth, std::string_view name,
                                      std::string_view comment) const = 0;
    virtual void formatCodeComment(std::ostream& stream, int depth, std::string_view comment) const = 0;

    /// "UNSIGNED(7 downto 0)"
    virtual void formatDataType(std::ostream& stream, const VHDLSignalDeclaration& declaration) const = 0;
    /// "s_count : UNSIGNED(7 downto 0)"
    virtual void formatDeclaration(std::ostream& stream, const VHDLSignalDeclaration& declaration) const = 0;
    /// "UNSIGNED"
    virtual void formatDataTypeName(std::ostream& stream, VHDLDataType dataType) const = 0;

    [[nodiscard]] virtual std::string getNodeName(const hlim::BaseNode* node, unsigned attempt) const = 0;
    [[nodiscard]] virtual std::string getSignalName(std::string_view desiredName, SignalType type,
                                                    unsigned attempt) const = 0;
    [[nodiscard]] virtual std::string getPackageName(std::string_view desiredName, unsigned attempt) const = 0;
    [[nodiscard]] virtual std::string getEntityName(std::string_view desiredName, unsigned attempt) const = 0;
    [[nodiscard]] virtual std::string getBlockName(std::string_view desiredName, unsigned attempt) const = 0;
    [[nodiscard]] virtual std::string getProcessName(std::string_view desiredName, bool clocked,
                                                     unsigned attempt) const = 0;
    [[nodiscard]] virtual std::string getClockName(std::string_view desiredName, unsigned attempt) const = 0;
    [[nodiscard]] virtual std::string getIoPinName(std::string_view desiredName, unsigned attempt) const = 0;
    [[nodiscard]] virtual std::string getInstanceName(std::string_view desiredName, unsigned attempt) const = 0;

protected:
    std::string m_indentation;
    std::string m_fileHeader;
    std::string m_filenameExtension;
};

} // namespace tsvl::vhdl
