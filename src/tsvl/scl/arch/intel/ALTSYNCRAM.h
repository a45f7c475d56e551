#pragma once

#include "tsvl/scl/arch/intel/MemoryPrimitive.h"

namespace tsvl::scl::arch::intel {

/// Intel's block memory. One instance stands for a whole memory, which the vendor's tool spreads over blocks.
class ALTSYNCRAM : public MemoryPrimitive {
public:
    enum Input : size_t {
        IN_WREN_A,
        IN_RDEN_A,
        IN_WREN_B,
        IN_RDEN_B,
        IN_CLOCKEN_0,
        IN_CLOCKEN_1,
        IN_ACLR_0,
        IN_ACLR_1,
        IN_DATA_A,
        IN_ADDRESS_A,
        IN_BYTEENA_A,
        IN_DATA_B,
        IN_ADDRESS_B,
        IN_BYTEENA_B
    };
    enum Output : size_t { OUT_Q_A, OUT_Q_B };

    struct PortSetup {
        RDWBehavior rdw = RDWBehavior::DONT_CARE;
        /// Port A must have them.
        bool inputRegs = false;
        bool outputRegs = false;
        /// Puts port B on clock slot 1. Port A is always on slot 0.
        bool dualClock = false;
        /// The registers that the clock's reset clears asynchronously.
        bool resetAddr = false;
        bool resetWrEn = false;
        bool outReset = false;
    };

    /// `size` is in bits.
    explicit ALTSYNCRAM(uint64_t size);

    void setupSinglePort() { setGeneric("operation_mode", "SINGLE_PORT"); }
    void setupSimpleDualPort() { setGeneric("operation_mode", "DUAL_PORT"); }
    void setupTrueDualPort() { setGeneric("operation_mode", "BIDIR_DUAL_PORT"); }
    void setupROM() { setGeneric("operation_mode", "ROM"); }

    /// A port is set up before its data input is connected.
    void setupPortA(size_t width, const PortSetup& portSetup);
    void setupPortB(size_t width, const PortSetup& portSetup);

    using MemoryPrimitive::connectInput;
    /// Addresses and byte enables write their width into the generics.
    void connectInput(size_t input, const BVec& bvec) override;

    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return cloneAs<ALTSYNCRAM>(m_size); }

private:
    /// What the two ports set up alike.
    void setupPort(Output output, size_t clockSlot, size_t width, const PortSetup& portSetup);

    uint64_t m_size;
};

} // namespace tsvl::scl::arch::intel
