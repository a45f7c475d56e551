#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/utils/Exceptions.h"

#include <span>
#include <string_view>

namespace tsvl::scl::arch {

struct PrimitivePort {
    enum Kind { BIT, VECTOR };

    std::string_view name;
    Kind kind = BIT;
};

/// What is fixed about a vendor's component. It and its lists must be static.
struct PrimitiveDesc {
    std::string_view typeName;
    std::string_view componentName;
    std::string_view libraryName;
    std::string_view packageName;
    std::span<const PrimitivePort> inputs;
    std::span<const PrimitivePort> outputs;
    /// For each clock slot, its port; empty where a set-up decides whether there is one.
    std::span<const std::string_view> clockPorts = {};
};

/// A component of a vendor's library, whose names and ports come from a table. A subclass adds the set-up functions
/// that write its generics. Unconnected inputs and unread outputs are left out of the port map.
class VendorPrimitive : public hlim::Node_External {
public:
    /// Both take the signal's current value, and refuse an input of the other kind. A subclass adds its rules for
    /// widths by overriding.
    virtual void connectInput(size_t input, const Bit& bit);
    virtual void connectInput(size_t input, const BVec& bvec);

    [[nodiscard]] virtual Bit getOutputBit(size_t output);
    [[nodiscard]] virtual BVec getOutputBVec(size_t output);

    [[nodiscard]] std::string getTypeName() const override { return std::string(m_desc.typeName); }
    /// Empty for an index beyond the table.
    [[nodiscard]] std::string getInputName(size_t inputPort) const override;
    [[nodiscard]] std::string getOutputName(size_t outputPort) const override;
    [[nodiscard]] std::string attemptInferOutputName(size_t outputPort) const override;

protected:
    /// Vector outputs have no bits until `setOutputWidth`.
    explicit VendorPrimitive(const PrimitiveDesc& desc);

    void setOutputWidth(size_t output, size_t width);
    void setGeneric(const std::string& name, uint64_t value);
    /// Any text without control characters.
    void setGeneric(const std::string& name, std::string_view text);
    /// Has the reset of the slot's clock drive the port. A port has one driver: the slot that named it first.
    void setResetPort(size_t slot, const std::string& name);

    /// The entry for an enumerator, which must have one.
    template<class Enum>
    [[nodiscard]] static std::string_view textOf(std::span<const char* const> texts, Enum value) {
        if (static_cast<size_t>(value) >= texts.size())
            TSVL_FAIL("Unhandled case!");
        return texts[static_cast<size_t>(value)];
    }

    /// The whole of a subclass's `cloneUnconnected`.
    template<class T, class... Arguments>
    [[nodiscard]] std::unique_ptr<BaseNode> cloneAs(Arguments... arguments) const {
        auto clone = std::make_unique<T>(arguments...);
        copyBaseToClone(clone.get());
        return clone;
    }

private:
    [[nodiscard]] bool isResetPort(std::string_view name) const;
    void checkSingleDriver() const;

    const PrimitiveDesc& m_desc;
};

} // namespace tsvl::scl::arch
