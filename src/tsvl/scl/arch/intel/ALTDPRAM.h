#pragma once

#include "tsvl/scl/arch/intel/MemoryPrimitive.h"

namespace tsvl::scl::arch::intel {

/// Intel's small memory, with one side that writes and one that reads. Its depth must be a power of two, or no address
/// can be connected.
class ALTDPRAM : public MemoryPrimitive {
public:
    enum Input : size_t {
        IN_RDADDRESSSTALL,
        IN_WRADDRESSSTALL,
        IN_WREN,
        IN_INCLOCKEN,
        IN_RDEN,
        IN_OUTCLOCKEN,
        IN_ACLR,
        IN_DATA,
        IN_RDADDRESS,
        IN_WRADDRESS,
        IN_BYTEENA
    };
    enum Output : size_t { OUT_Q };
    enum ClockSlot : size_t { INCLOCK, OUTCLOCK };

    /// Each side ignores the flags for registers that it does not have.
    struct PortSetup {
        bool inputRegs = false;
        bool outputRegs = false;
        /// The registers that are cleared asynchronously. There is one clear for both sides: the reset of the side
        /// that asks for it first.
        bool resetAddr = false;
        bool resetRdEn = false;
        bool resetWrEn = false;
        bool resetData = false;
        bool outReset = false;
    };

    ALTDPRAM(size_t width, size_t depth);

    void setupWritePort(const PortSetup& portSetup);
    void setupReadPort(const PortSetup& portSetup);

    using MemoryPrimitive::connectInput;
    void connectInput(size_t input, const BVec& bvec) override;

    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override {
        return cloneAs<ALTDPRAM>(m_width, m_depth);
    }

private:
    void setupClear(ClockSlot side, const std::string& generic, bool isCleared);
    void checkAddress(const std::string& side, const BVec& bvec) const;

    size_t m_width;
    size_t m_depth;
};

} // namespace tsvl::scl::arch::intel
