#pragma once

#include <sstream>
#include <string>

namespace tsvl::reporting {

class Report;

/// A numbered object of a report: a table, a figure or a waveform. Title and caption are HTML source.
class Float {
public:
    Float(Report* report, std::string title, std::string label)
        : m_report(report), m_title(std::move(title)), m_label(std::move(label)) {}
    virtual ~Float() = default;

    [[nodiscard]] Report* getReport() const { return m_report; }
    /// The short text for lists of floats.
    [[nodiscard]] const std::string& getTitle() const { return m_title; }
    /// The key of cross references, and the element's id.
    [[nodiscard]] const std::string& getLabel() const { return m_label; }
    [[nodiscard]] std::stringstream& caption() { return m_caption; }
    [[nodiscard]] const std::stringstream& caption() const { return m_caption; }

private:
    Report* m_report;
    std::string m_title;
    std::string m_label;
    std::stringstream m_caption;
};

template<class Kind>
[[nodiscard]] bool isFloatOfKind(const Float* item) {
    return dynamic_cast<const Kind*>(item) != nullptr;
}

class Figure : public Float {
public:
    using Float::Float;

    /// Goes into the page verbatim: no cross reference in it is expanded.
    [[nodiscard]] std::stringstream& content() { return m_content; }
    [[nodiscard]] const std::stringstream& content() const { return m_content; }

private:
    std::stringstream m_content;
};

} // namespace tsvl::reporting
