#pragma once

#include "tsvl/reporting/Table.h"
#include "tsvl/reporting/Waveform.h"

#include <list>
#include <memory>
#include <vector>

namespace tsvl::reporting {

/// Text and floats, followed by sub-sections. Everything handed out stays valid as long as the report, and may be
/// filled at any time: nothing is numbered or linked before the report is written.
class Section {
public:
    struct ContentItem {
        enum Type { TEXT, FLOAT };

        Type type = TEXT;
        std::stringstream text;
        const Float* floatRef = nullptr;
    };

    Section(Report* report, std::string title, std::string label)
        : m_report(report), m_title(std::move(title)), m_label(std::move(label)) {}
    virtual ~Section() = default;

    Section& addSubSection(std::string title, std::string label);
    Figure& addFigure(std::string title, std::string label);
    Waveform& addWaveform(std::string title, std::string label);
    Table& addTable(std::string title, std::string label);

    /// Appends HTML source, in which `<<<Table tbl:x>>>` links to a label. Only before the first sub-section.
    template<class T>
    Section& operator<<(const T& value) {
        currentText() << value;
        return *this;
    }

    [[nodiscard]] const std::string& getTitle() const { return m_title; }
    /// The key of cross references, and the heading's id.
    [[nodiscard]] const std::string& getLabel() const { return m_label; }
    [[nodiscard]] const std::list<ContentItem>& getContent() const { return m_content; }
    [[nodiscard]] const std::list<Section>& getSubSections() const { return m_subSections; }
    [[nodiscard]] const std::vector<std::unique_ptr<Float>>& getFloats() const { return m_floats; }

    /// All floats in the order of their numbers: those of the sub-sections come before the section's own.
    [[nodiscard]] std::vector<const Float*> getFloatsRecursively() const;

private:
    std::ostream& currentText();
    template<class Kind>
    Kind& addFloat(std::string title, std::string label);

    Report* m_report;
    std::string m_title;
    std::string m_label;
    std::list<ContentItem> m_content;
    std::list<Section> m_subSections;
    std::vector<std::unique_ptr<Float>> m_floats;
};

/// A section that is a file of its own; its label is the file name.
class Page : public Section {
public:
    using Section::Section;
};

} // namespace tsvl::reporting
