#pragma once

#include "tsvl/reporting/Report.h"

#include <functional>

namespace tsvl::reporting {

/// The data sheet of an IP core: a report whose pages have a menu, a sidebar and a footer, and draw their waveforms.
class InterfaceDocumentation : public Report {
public:
    using Report::Report;

    /// Adds "index.html" with the lists that span all pages; to be called before any other page is added.
    /// Returns its section "Configuration Options".
    Section& addMainPage(const std::string& coreName);

    using Report::writeOutput;
    void writeOutput(utils::OutputSet& outputs) override;
    [[nodiscard]] std::vector<std::filesystem::path> plannedFiles() const override;

protected:
    using FloatFilter = std::function<bool(const Float*)>;

    void writePageHeader(std::ostream& stream, const Page& page) override;
    void writePageFooter(std::ostream& stream, const Page& page) override;
    void writePage(std::ostream& stream, const Page& page) override;
    void generateSection(std::ostream& stream, const Section& section, unsigned level) override;
    void writeWaveformViewer(std::ostream& stream, const Waveform& waveform) override;

    /// The sidebar and the page's own content.
    virtual void buildSidebarPage(std::ostream& stream, const Page& page);
    /// The list item of a page, with its sections down to `maxDepth`.
    virtual void buildTableOfContents(std::ostream& stream, const Page& page, unsigned maxDepth);
    /// The list of one page or, without one, of all pages.
    virtual void writeTableOfContents(std::ostream& stream, const Page* page);
    virtual void buildListOfFloats(std::ostream& stream, const Page& page, const FloatFilter& filter);
    virtual void writeListOfFloats(std::ostream& stream, const Page& page, const FloatFilter& filter);

private:
    void listAllPages(std::ostream& stream, unsigned maxDepth);
    void listSubSections(std::ostream& stream, const Section& parent, unsigned maxDepth);
    void listFloatsOfAllPages(std::ostream& stream, const FloatFilter& filter);

    const Section* m_tocSection = nullptr;
    const Section* m_lotSection = nullptr;
    const Section* m_lowSection = nullptr;
    const Section* m_lofSection = nullptr;
};

} // namespace tsvl::reporting
