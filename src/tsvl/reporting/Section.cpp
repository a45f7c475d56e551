/*
 * Fills a section: streamed text gathers in runs, each added float ends the current run and takes
 * its place in the order of the content, and sub-sections follow in a list of their own.
 */
#include "tsvl/reporting/Section.h"

#include "tsvl/utils/Exceptions.h"

namespace tsvl::reporting {

Section& Section::addSubSection(std::string title, std::string label) {
    return m_subSections.emplace_back(m_report, std::move(title), std::move(label));
}

template<class Kind>
Kind& Section::addFloat(std::string title, std::string label) {
    auto owned = std::make_unique<Kind>(m_report, std::move(title), std::move(label));
    Kind& created = *owned;
    // The vector owns the float, the content item only points to it. Growing the vector moves the
    // pointers, not the floats, so `created` stays valid.
    m_floats.push_back(std::move(owned));
    m_content.push_back({ContentItem::FLOAT, {}, &created});
    return created;
}

Figure& Section::addFigure(std::string title, std::string label) {
    return addFloat<Figure>(std::move(title), std::move(label));
}

Waveform& Section::addWaveform(std::string title, std::string label) {
    return addFloat<Waveform>(std::move(title), std::move(label));
}

Table& Section::addTable(std::string title, std::string label) {
    return addFloat<Table>(std::move(title), std::move(label));
}

std::vector<const Float*> Section::getFloatsRecursively() const {
    std::vector<const Float*> floats;
    for (const auto& subSection : m_subSections)
        for (const Float* item : subSection.getFloatsRecursively())
            floats.push_back(item);
    for (const auto& item : m_floats)
        floats.push_back(item.get());
    return floats;
}

std::ostream& Section::currentText() {
    TSVL_CHECK(m_subSections.empty());
    // After a float a new text item is started, so that text streamed before and after it stays on
    // its own side.
    if (m_content.empty() || m_content.back().type != ContentItem::TEXT)
        m_content.emplace_back();
    return m_content.back().text;
}

} // namespace tsvl::reporting
