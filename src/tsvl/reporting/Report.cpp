/*
 * Writes a report's pages as HTML files, followed by the resources they use. writeOutput makes two
 * passes: the first numbers the sections and floats of all pages, filling m_refs by object address
 * and m_refLabelToRef by label, and the second writes the pages. Within a page, generateSection
 * recurses through the sections, passing text to writeText, which resolves cross references, and
 * floats to writeFloat. Derived classes can override the page, section and waveform writers, and
 * the calls made here reach those overrides.
 */
#include "tsvl/reporting/Report.h"

#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/reporting/Html.h"
#include "tsvl/reporting/Resources.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <typeindex>

namespace tsvl::reporting {

Page& Report::addPage(std::string title, std::string fileName) {
    return m_pages.emplace_back(this, std::move(title), std::move(fileName));
}

void Report::writeOutput() {
    utils::OutputSet outputs(plannedFiles());
    writeOutput(outputs);
}

void Report::writeOutput(utils::OutputSet& outputs) {
    size_t pageNumber = 0;
    // All pages must be numbered before the first is written, or a link from page 1 to page 2
    // would fail the label check in writeText.
    for (const auto& page : m_pages)
        collectRefs(page, std::to_string(++pageNumber));

    for (const auto& page : m_pages) {
        utils::OutputFile file(outputs, m_outputDir / page.getLabel());
        writePage(file, page);
        file.close();
    }
    writeResources(outputs);
}

std::vector<std::filesystem::path> Report::plannedFiles() const {
    std::vector<std::filesystem::path> files;
    for (const auto& page : m_pages)
        files.push_back(m_outputDir / page.getLabel());
    for (const auto& path : m_resources)
        files.push_back(m_outputDir / path);
    return files;
}

void Report::collectRefs(const Page& page, const std::string& prefix) {
    // The title takes the place of a number, so a cross reference to a page shows its title.
    recordRef(&page, page.getLabel(), {page.getTitle(), page.getLabel()});
    collectSectionRefs(page, page, prefix);

    std::map<std::type_index, size_t> countOfKind;
    for (const Float* item : page.getFloatsRecursively()) {
        // Each dynamic type has its own counter per page: two tables and a figure on page 2 become
        // 2.1, 2.2 and 2.1. A number is therefore unique only together with the kind.
        const size_t count = ++countOfKind[typeid(*item)];
        recordRef(item, item->getLabel(),
                  {prefix + '.' + std::to_string(count), page.getLabel() + '#' + item->getLabel()});
    }
}

void Report::collectSectionRefs(const Page& page, const Section& parent, const std::string& prefix) {
    size_t count = 0;
    for (const auto& section : parent.getSubSections()) {
        // Under the prefix 2, the third section becomes 2.3 and its first subsection 2.3.1.
        const auto number = (prefix.empty() ? "" : prefix + '.') + std::to_string(++count);
        recordRef(&section, section.getLabel(), {number, page.getLabel() + '#' + section.getLabel()});
        collectSectionRefs(page, section, number);
    }
}

void Report::recordRef(const void* object, const std::string& label, Ref ref) {
    // This has to be a copy, as the next line moves from `ref`. If two objects share a label,
    // links by label lead to the one recorded last, while m_refs keeps both.
    m_refs[object] = ref;
    m_refLabelToRef[label] = std::move(ref);
}

const Report::Ref& Report::refOf(const void* object) const {
    const auto it = m_refs.find(object);
    TSVL_CHECK(it != m_refs.end());
    return it->second;
}

void Report::writePageHeader(std::ostream& stream, const Page& page) {
    writeTemplate(stream,
                  "<!DOCTYPE html>\n<html>\n<head>\n  <title>${title}</title>\n</head>\n<body>\n<h1>${title}</h1>\n",
                  {{"title", page.getTitle()}});
}

void Report::writePageFooter(std::ostream& stream, const Page&) {
    stream << "\n</body>\n</html>\n";
}

void Report::writePage(std::ostream& stream, const Page& page) {
    writePageHeader(stream, page);
    generateSection(stream, page, 0);
    writePageFooter(stream, page);
}

void Report::generateSection(std::ostream& stream, const Section& section, unsigned level) {
    // Level 0 is the page, whose title the page writer puts out. Its direct sections have level 1
    // and get an h2, whose id is the target of the recorded links.
    if (level > 0)
        writeTemplate(stream, "<header><h${rank} id=\"${label}\">Section ${number}: ${title}</h${rank}></header>\n",
                      {{"rank", level + 1},
                       {"label", section.getLabel()},
                       {"number", refOf(&section).number},
                       {"title", section.getTitle()}});

    for (const auto& item : section.getContent()) {
        if (item.type == Section::ContentItem::TEXT)
            writeText(stream, item.text.view());
        else
            writeFloat(stream, item.floatRef);
    }
    for (const auto& subSection : section.getSubSections())
        generateSection(stream, subSection, level + 1);
}

void Report::writeText(std::ostream& stream, std::string_view text) {
    constexpr std::string_view open = "<<<";
    constexpr std::string_view close = ">>>";
    constexpr std::string_view malformed = "Error in report text, missing closing format >>>";

    size_t pos = 0;
    for (size_t markerPos = text.find(open); markerPos != text.npos; markerPos = text.find(open, pos)) {
        stream << text.substr(pos, markerPos - pos);

        const size_t wordPos = markerPos + open.size();
        const size_t markerEndPos = text.find(close, wordPos);
        TSVL_DESIGN_CHECK(markerEndPos != std::string::npos, malformed);
        // The last space before the closing marker separates the words from the label, so the
        // words may contain spaces but the label cannot.
        const size_t spacePos = text.rfind(' ', markerEndPos);
        TSVL_DESIGN_CHECK(spacePos != std::string::npos, malformed);

        const auto label = text.substr(spacePos + 1, markerEndPos - spacePos - 1);
        const auto hrefIt = m_refLabelToRef.find(label);
        TSVL_DESIGN_CHECK(hrefIt != m_refLabelToRef.end(),
                          "Error in documentation, can't find label " + std::string(label));

        const auto& [number, url] = hrefIt->second;
        stream << "<a href=\"" << url << "\">" << text.substr(wordPos, spacePos + 1 - wordPos) << number << "</a>";
        pos = markerEndPos + close.size();
    }
    stream << text.substr(pos);
}

// A new kind of float needs its own branch here, or it ends in the failure below. A class derived
// from a listed kind is written like that kind.
void Report::writeFloat(std::ostream& stream, const Float* item) {
    if (const auto* table = dynamic_cast<const Table*>(item))
        writeTable(stream, *table);
    else if (const auto* waveform = dynamic_cast<const Waveform*>(item))
        writeWaveform(stream, *waveform);
    else if (const auto* figure = dynamic_cast<const Figure*>(item))
        writeFigure(stream, *figure);
    else
        TSVL_FAIL("Unhandled float type!");
}

// Opens a container and the table in it. endTable closes both, the container by way of closeFloat,
// so the two calls belong together.
void Report::beginTable(std::ostream& stream, const Table& table) {
    stream << R"(<div class="tbl_container"><table class="tbl" id=")" << table.getLabel() << "\">\n";
}

void Report::endTable(std::ostream& stream, const Table& table) {
    stream << "</table>\n";
    closeFloat(stream, "Table", table);
}

void Report::writeTable(std::ostream& stream, const Table& table) {
    beginTable(stream, table);
    for (unsigned row = 0; row < table.getNumRows(); ++row) {
        stream << "<tr>\n";
        for (unsigned col = 0; col < table.getNumCols(); ++col)
            writeCell(stream, table, row, col);
        stream << "</tr>\n";
    }
    endTable(stream, table);
}

void Report::writeCell(std::ostream& stream, const Table& table, unsigned row, unsigned col) {
    // An empty cell still gets its element, which keeps the cells after it in their columns.
    if (table.isEmpty(row, col)) {
        stream << "<td class=\"tbl\"></td>\n";
        return;
    }
    const auto& cell = table.cell(int(row), int(col));
    writeTemplate(stream, "<${tag} class=\"tbl\">\n${text}</${tag}>\n",
                  {{"tag", cell.header ? "th" : "td"}, {"text", [&] { writeText(stream, cell.text.view()); }}});
}

void Report::writeWaveformViewer(std::ostream& stream, const Waveform&) {
    stream << "No waveformviewer implemented!\n";
}

void Report::writeWaveform(std::ostream& stream, const Waveform& waveform) {
    stream << R"(<div class="wf_container" id=")" << waveform.getLabel() << "\">\n";
    writeWaveformViewer(stream, waveform);
    closeFloat(stream, "Waveform", waveform);
}

void Report::writeFigure(std::ostream& stream, const Figure& figure) {
    stream << R"(<div class="fig_container" id=")" << figure.getLabel() << "\">\n" << figure.content().view();
    closeFloat(stream, "Figure", figure);
}

// Ends two elements, the caption's and the container around the float, so the caller must have
// left exactly that container open.
void Report::closeFloat(std::ostream& stream, std::string_view kind, const Float& item) {
    stream << R"(<div class="caption_container">)" << kind << ' ' << refOf(&item).number << ": ";
    writeText(stream, item.caption().view());
    stream << "</div></div>";
}

void Report::writeResources(utils::OutputSet& outputs) {
    const auto table = embeddedResources();
    for (const auto& path : m_resources) {
        const auto resource = std::ranges::find(table, path, &Resource::path);
        const bool ok = resource != table.end();
        // This check must come before `resource` is dereferenced, since the end of the table is no
        // entry.
        TSVL_DESIGN_CHECK(ok, "resource not found: " + path);
        utils::writeFile(outputs, m_outputDir / path, resource->bytes);
    }
}

} // namespace tsvl::reporting
