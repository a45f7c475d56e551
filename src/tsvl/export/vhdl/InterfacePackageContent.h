/*
 * Collects named constants in three lists, one for each kind of value, and hands them back as
 * read-only references. Each add call appends to its own list, so the order within a list is the
 * order of the calls, while nothing records the order between lists. The references point into
 * this object: they end with it, and a later add to the same list may invalidate iterators and
 * element references taken from it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsvl::vhdl {

/// The constants that a user of the design needs in VHDL. Names are written as they stand.
class InterfacePackageContent {
public:
    struct NaturalConstant {
        std::string name;
        uint64_t value;
        std::string comment;
    };
    // The width is stored beside the literal and not compared with it, so the caller keeps the two
    // in step: "1010" goes with 4.
    struct BVecConstant {
        std::string name;
        std::string value; ///< A VHDL literal, with its quotes.
        size_t width;
        std::string comment;
    };
    struct BitConstant {
        std::string name;
        std::string value; ///< A VHDL literal, with its quotes.
        std::string comment;
    };

    explicit InterfacePackageContent(std::string name = "interface_package") : m_name(std::move(name)) {}

    // No add method looks for an existing entry, so adding a name twice gives two entries.
    void addNaturalConstant(std::string name, uint64_t value, std::string comment) {
        m_naturalConstants.push_back({std::move(name), value, std::move(comment)});
    }
    void addBVecConstant(std::string name, std::string value, size_t width, std::string comment) {
        m_bvecConstants.push_back({std::move(name), std::move(value), width, std::move(comment)});
    }
    void addBitConstant(std::string name, std::string value, std::string comment) {
        m_bitConstants.push_back({std::move(name), std::move(value), std::move(comment)});
    }

    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] const std::vector<NaturalConstant>& getNaturalConstants() const { return m_naturalConstants; }
    [[nodiscard]] const std::vector<BVecConstant>& getBVecConstants() const { return m_bvecConstants; }
    [[nodiscard]] const std::vector<BitConstant>& getBitConstants() const { return m_bitConstants; }
    // The package name does not count.
    [[nodiscard]] bool empty() const {
        return m_naturalConstants.empty() && m_bvecConstants.empty() && m_bitConstants.empty();
    }

private:
    std::string m_name;
    std::vector<NaturalConstant> m_naturalConstants;
    std::vector<BVecConstant> m_bvecConstants;
    std::vector<BitConstant> m_bitConstants;
};

} // namespace tsvl::vhdl
