/*
 * Declares the formatting policy that writers of VHDL use through the CodeFormatting interface.
 * The constructor and setBanner set the state, which lives in the base class. All other methods
 * are const and compute their result from the arguments and that state.
 */
#pragma once

#include "tsvl/export/vhdl/CodeFormatting.h"

namespace tsvl::vhdl {

/// Four blanks a level, ".vhd" files, a prefix for each kind of signal, and "_2", "_3", ... for names that are taken.
class DefaultCodeFormatting : public CodeFormatting {
public:
    // Sets the indentation, the file extension and the standard banner. A derived class that wants
    // another banner calls setBanner in its own constructor, which runs later.
    DefaultCodeFormatting();

    void formatEntityComment(std::ostream& stream, std::string_view name, std::string_view comment) const override;
    // The name is not used, and an empty comment leaves no trace, not even the rules.
    void formatBlockComment(std::ostream& stream, std::string_view name, std::string_view comment) const override;
    void formatProcessComment(std::ostream& stream, int depth, std::string_view name,
                              std::string_view comment) const override;
    void formatCodeComment(std::ostream& stream, int depth, std::string_view comment) const override;

    // Writes the type together with its range, whereas formatDataTypeName leaves the range out.
    void formatDataType(std::ostream& stream, const VHDLSignalDeclaration& declaration) const override;
    void formatDeclaration(std::ostream& stream, const VHDLSignalDeclaration& declaration) const override;
    void formatDataTypeName(std::ostream& stream, VHDLDataType dataType) const override;

    // For all name methods, `attempt` starts at 0 and the same arguments give the same candidate
    // again.
    [[nodiscard]] std::string getNodeName(const hlim::BaseNode* node, unsigned attempt) const override;
    [[nodiscard]] std::string getSignalName(std::string_view desiredName, SignalType type,
                                            unsigned attempt) const override;
    [[nodiscard]] std::string getPackageName(std::string_view desiredName, unsigned attempt) const override;
    [[nodiscard]] std::string getEntityName(std::string_view desiredName, unsigned attempt) const override;
    [[nodiscard]] std::string getBlockName(std::string_view desiredName, unsigned attempt) const override;
    // `clocked` selects the ending of the name.
    [[nodiscard]] std::string getProcessName(std::string_view desiredName, bool clocked,
                                             unsigned attempt) const override;
    [[nodiscard]] std::string getClockName(std::string_view desiredName, unsigned attempt) const override;
    [[nodiscard]] std::string getIoPinName(std::string_view desiredName, unsigned attempt) const override;
    [[nodiscard]] std::string getInstanceName(std::string_view desiredName, unsigned attempt) const override;

protected:
    /// Makes `lines`, each ended by a line break, the file header, between two rules.
    void setBanner(std::string_view lines);
};

} // namespace tsvl::vhdl
