/*
 * Lays out the pages of an interface description by filling the page templates around the sections
 * that the base class Report writes. writeOutput registers the templates' assets and hands over to
 * the base, which numbers sections and floats and then calls writePage for each page. Menu,
 * sidebar and lists take their numbers and links from those recorded references, so they can only
 * be written after that numbering. The section pointers set by addMainPage tell generateSection
 * where to append the lists that span all pages.
 */
#include "tsvl/reporting/InterfaceDocumentation.h"

#include "tsvl/reporting/Html.h"
#include "tsvl/reporting/PageTemplates.h"
#include "tsvl/reporting/WaveformViewer.h"

#include <algorithm>

namespace tsvl::reporting {

namespace {

constexpr unsigned MENU_DEPTH = 3;
constexpr unsigned FULL_DEPTH = 10;

} // namespace

Section& InterfaceDocumentation::addMainPage(const std::string& coreName) {
    auto& page = addPage(coreName + " - IP Interface Description", "index.html");
    page.addSubSection("Introduction", "main_intro")
        << "This is the generated interface documentation of the " << coreName << '.' << templates::INTRODUCTION;
    // generateSection recognises these four sections by address, so they must not move once they
    // are added.
    m_tocSection = &page.addSubSection("Table of Contents", "main_toc");
    m_lotSection = &page.addSubSection("List of Tables", "main_lot");
    m_lowSection = &page.addSubSection("List of Waveforms", "main_low");
    m_lofSection = &page.addSubSection("List of Figures", "main_lof");
    return page.addSubSection("Configuration Options", "main_options");
}

void InterfaceDocumentation::writeOutput(utils::OutputSet& outputs) {
    // The assets must be registered before the base call, which writes the resources at its end.
    for (const char* path : templates::ASSETS)
        addResource(path);
    Report::writeOutput(outputs);
}

std::vector<std::filesystem::path> InterfaceDocumentation::plannedFiles() const {
    std::vector<std::filesystem::path> files = Report::plannedFiles();
    // The files are planned before writeOutput registers the assets, so they are added here. The
    // search keeps an asset that is already registered from being named twice.
    for (const char* path : templates::ASSETS)
        if (std::ranges::find(m_resources, path) == m_resources.end())
            files.push_back(m_outputDir / path);
    return files;
}

void InterfaceDocumentation::writePage(std::ostream& stream, const Page& page) {
    writePageHeader(stream, page);
    buildSidebarPage(stream, page);
    writePageFooter(stream, page);
}

void InterfaceDocumentation::writePageHeader(std::ostream& stream, const Page& page) {
    writeTemplate(stream, templates::HEADER,
                  {{"credit", templates::HEAD_CREDIT},
                   {"title", page.getTitle()},
                   {"menu", [&] { listAllPages(stream, MENU_DEPTH); }}});
}

void InterfaceDocumentation::buildSidebarPage(std::ostream& stream, const Page& page) {
    // The article names the base's generateSection explicitly, so the page itself gets no section
    // element. Its subsections are reached by virtual calls and do get one.
    writeTemplate(stream, templates::BODY,
                  {{"contents", [&] { writeTableOfContents(stream, &page); }},
                   {"figures", [&] { writeListOfFloats(stream, page, isFloatOfKind<Figure>); }},
                   {"waveforms", [&] { writeListOfFloats(stream, page, isFloatOfKind<Waveform>); }},
                   {"tables", [&] { writeListOfFloats(stream, page, isFloatOfKind<Table>); }},
                   {"title", page.getTitle()},
                   {"article", [&] { Report::generateSection(stream, page, 0); }}});
}

void InterfaceDocumentation::writePageFooter(std::ostream& stream, const Page&) {
    // Depth 0 lists the pages without their sections.
    writeTemplate(stream, templates::FOOTER,
                  {{"pages", [&] { listAllPages(stream, 0); }}, {"identity", templates::FOOTER_IDENTITY}});
}

void InterfaceDocumentation::generateSection(std::ostream& stream, const Section& section, unsigned level) {
    stream << "<section>\n";
    Report::generateSection(stream, section, level);
    stream << "</section>\n";

    // The lists follow the closed section element, after the section's own content and
    // subsections. Without addMainPage the pointers are null and match no section.
    if (&section == m_tocSection) {
        stream << R"(<div class="toc_container"><ul>)";
        listAllPages(stream, FULL_DEPTH);
        stream << "</ul></div>";
    } else if (&section == m_lotSection) {
        listFloatsOfAllPages(stream, isFloatOfKind<Table>);
    } else if (&section == m_lowSection) {
        listFloatsOfAllPages(stream, isFloatOfKind<Waveform>);
    } else if (&section == m_lofSection) {
        listFloatsOfAllPages(stream, isFloatOfKind<Figure>);
    }
}

void InterfaceDocumentation::writeWaveformViewer(std::ostream& stream, const Waveform& waveform) {
    drawWaveform(stream, waveform);
}

void InterfaceDocumentation::writeTableOfContents(std::ostream& stream, const Page* page) {
    stream << "<ul>";
    if (page)
        buildTableOfContents(stream, *page, MENU_DEPTH);
    else
        listAllPages(stream, MENU_DEPTH);
    stream << "</ul>";
}

// Writes bare list items, so the caller or the template has to supply the list element around
// them.
void InterfaceDocumentation::listAllPages(std::ostream& stream, unsigned maxDepth) {
    for (const auto& page : m_pages)
        buildTableOfContents(stream, page, maxDepth);
}

void InterfaceDocumentation::buildTableOfContents(std::ostream& stream, const Page& page, unsigned maxDepth) {
    stream << R"(<li class="toc_page"><a href=")" << page.getLabel() << "\">" << page.getTitle() << "</a>\n";
    listSubSections(stream, page, maxDepth);
    stream << "</li>\n";
}

void InterfaceDocumentation::listSubSections(std::ostream& stream, const Section& parent, unsigned maxDepth) {
    // Returning here avoids an empty list element, and also keeps the unsigned `maxDepth - 1`
    // below from wrapping around at 0.
    if (maxDepth == 0 || parent.getSubSections().empty())
        return;

    stream << "<ul>\n";
    for (const auto& section : parent.getSubSections()) {
        const auto& [number, url] = m_refs[&section];
        stream << R"(<li class="toc_section"><a href=")" << url << "\">" << number << ": " << section.getTitle()
               << "</a>";
        listSubSections(stream, section, maxDepth - 1);
        stream << "</li>\n";
    }
    stream << "</ul>\n";
}

void InterfaceDocumentation::writeListOfFloats(std::ostream& stream, const Page& page, const FloatFilter& filter) {
    stream << "<ul>";
    buildListOfFloats(stream, page, filter);
    stream << "</ul>";
}

void InterfaceDocumentation::buildListOfFloats(std::ostream& stream, const Page& page, const FloatFilter& filter) {
    for (const Float* item : page.getFloatsRecursively()) {
        if (!filter(item))
            continue;
        // refOf fails its check for a float that was not recorded, so this works only once the
        // references are collected.
        const auto& [number, url] = refOf(item);
        stream << R"(<li class="lof_float"><a href=")" << url << "\">" << number << ": " << item->getTitle()
               << "</a></li>\n";
    }
}

void InterfaceDocumentation::listFloatsOfAllPages(std::ostream& stream, const FloatFilter& filter) {
    stream << R"(<div class="lof_container"><ul>)";
    // A page without a matching float still gets its entry, with an empty list inside.
    for (const auto& page : m_pages) {
        stream << R"(<li class="lof_page">)" << refOf(&page).number << ": " << page.getTitle() << "<ul>\n";
        buildListOfFloats(stream, page, filter);
        stream << "</ul></li>";
    }
    stream << "</ul></div>";
}

} // namespace tsvl::reporting
