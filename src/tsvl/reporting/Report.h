#pragma once

#include "tsvl/reporting/Section.h"

#include <filesystem>
#include <map>

namespace tsvl::utils {
class OutputSet;
}

namespace tsvl::reporting {

/// Owns the pages of a documentation, numbers and links them, and writes them as plain HTML. A derived report replaces
/// single steps of the writing.
class Report {
public:
    struct Ref {
        std::string number; ///< Such as "2.1"; for a page, its title.
        std::string url;
    };

    explicit Report(std::filesystem::path outputDir) : m_outputDir(std::move(outputDir)) {}
    virtual ~Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    Page& addPage(std::string title, std::string fileName);

    /// Has one of the program's embedded resources written beside the pages, under its path.
    virtual void addResource(std::string path) { m_resources.push_back(std::move(path)); }

    /// Writes the pages and resources, all of them files of `outputs`. Throws a FileError naming one that cannot be
    /// written.
    virtual void writeOutput(utils::OutputSet& outputs);
    /// The same, into files that are a set of their own: each takes its place once it is written in full.
    void writeOutput();
    /// Every file that `writeOutput` would write now.
    [[nodiscard]] virtual std::vector<std::filesystem::path> plannedFiles() const;

protected:
    /// Sections are numbered level by level below `prefix`; floats by page and kind.
    virtual void collectRefs(const Page& page, const std::string& prefix);

    virtual void writePageHeader(std::ostream& stream, const Page& page);
    virtual void writePageFooter(std::ostream& stream, const Page& page);
    virtual void writePage(std::ostream& stream, const Page& page);
    /// Level 0 is a page, which gets no heading here.
    virtual void generateSection(std::ostream& stream, const Section& section, unsigned level);
    /// Turns each `<<<Word label>>>` into a link that shows the word and the label's number.
    virtual void writeText(std::ostream& stream, std::string_view text);
    virtual void writeFloat(std::ostream& stream, const Float* item);
    virtual void beginTable(std::ostream& stream, const Table& table);
    virtual void endTable(std::ostream& stream, const Table& table);
    virtual void writeTable(std::ostream& stream, const Table& table);
    virtual void writeWaveformViewer(std::ostream& stream, const Waveform& waveform);
    virtual void writeWaveform(std::ostream& stream, const Waveform& waveform);
    virtual void writeFigure(std::ostream& stream, const Figure& figure);
    virtual void writeResources(utils::OutputSet& outputs);

    /// The record of a page, section or float that was there when the writing began.
    [[nodiscard]] const Ref& refOf(const void* object) const;

    std::filesystem::path m_outputDir;
    std::vector<std::string> m_resources;
    std::map<const void*, Ref> m_refs; ///< Only ever looked up.
    std::map<std::string, Ref, std::less<>> m_refLabelToRef;
    std::list<Page> m_pages;

private:
    void recordRef(const void* object, const std::string& label, Ref ref);
    void collectSectionRefs(const Page& page, const Section& parent, const std::string& prefix);
    void writeCell(std::ostream& stream, const Table& table, unsigned row, unsigned col);
    void closeFloat(std::ostream& stream, std::string_view kind, const Float& item);
};

} // namespace tsvl::reporting
