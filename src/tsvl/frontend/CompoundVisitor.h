#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsvl {

class Bit;
class BVec;

/// Is told of each step of visitCompound(). Every step does nothing by default.
class CompoundVisitor {
public:
    virtual ~CompoundVisitor() = default;

    virtual void enterStruct() {}
    virtual void enterContainer() {}
    /// Ends a structure or a container.
    virtual void leaveCompound() {}

    /// These two surround every member and element, also those that are no signals.
    virtual void enterName(std::string_view /*name*/) {}
    virtual void leaveName() {}

    /// A signal of a const compound, of a mutable one, and of two compounds that are walked in step.
    virtual void elementary(const BVec& /*signal*/) {}
    virtual void elementary(BVec& /*signal*/) {}
    virtual void elementary(BVec& /*destination*/, const BVec& /*source*/) {}
    virtual void elementary(const Bit& /*signal*/) {}
    virtual void elementary(Bit& /*signal*/) {}
    virtual void elementary(Bit& /*destination*/, const Bit& /*source*/) {}
};

/// A visitor that knows the path to the member it is at.
class CompoundNameVisitor : public CompoundVisitor {
public:
    void enterName(std::string_view name) override { m_names.emplace_back(name); }
    void leaveName() override { m_names.pop_back(); }

    /// The path joined with "_", except before a digit: "stage2_data".
    [[nodiscard]] std::string makeName() const;

private:
    std::vector<std::string> m_names;
};

} // namespace tsvl
