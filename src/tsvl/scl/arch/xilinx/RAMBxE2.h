#pragma once

#include "tsvl/scl/arch/general/VendorPrimitive.h"

namespace tsvl::scl::arch::xilinx {

/// One UltraScale block RAM of 18 or 36 Kb. Clock slot 0 belongs to port A, slot 1 to port B.
///
/// A port is 1, 2, 4, 9, 18 or 36 bits wide, or 72 on a RAMB36E2. The widest form of each size needs the data lines of
/// both ports, so there port A only reads and port B only writes.
class RAMBxE2 : public VendorPrimitive {
public:
    enum class Type : uint32_t { RAMB18E2, RAMB36E2 };
    using enum Type;

    enum class WriteMode : uint32_t { NO_CHANGE, READ_FIRST, WRITE_FIRST };
    enum class CascadeOrder : uint32_t { NONE, FIRST, MIDDLE, LAST };
    enum class ClockDomains : uint32_t { COMMON, INDEPENDENT };

    struct PortSetup {
        WriteMode writeMode = WriteMode::NO_CHANGE;
        CascadeOrder cascadeOrder = CascadeOrder::NONE;
        /// 0 for a port that does not read, or does not write.
        uint64_t readWidth = 0;
        uint64_t writeWidth = 0;
        bool outputRegs = false;
    };

    /// Only a RAMB36E2 has those from CASINDBITERR on.
    enum Input : size_t {
        ADDRARDADDR,
        ADDRBWRADDR,
        ADDRENA,
        ADDRENB,
        CASDIMUXA,
        CASDIMUXB,
        CASDINA,
        CASDINB,
        CASDINPA,
        CASDINPB,
        CASDOMUXA,
        CASDOMUXB,
        CASDOMUXEN_A,
        CASDOMUXEN_B,
        CASOREGIMUXA,
        CASOREGIMUXB,
        CASOREGIMUXEN_A,
        CASOREGIMUXEN_B,
        DINADIN,
        DINBDIN,
        DINPADINP,
        DINPBDINP,
        ENARDEN,
        ENBWREN,
        REGCEAREGCE,
        REGCEB,
        RSTRAMARSTRAM,
        RSTRAMB,
        RSTREGARSTREG,
        RSTREGB,
        SLEEP,
        WEA,
        WEBWE,
        CASINDBITERR,
        CASINSBITERR,
        ECCPIPECE,
        INJECTDBITERR,
        INJECTSBITERR,
        NUM_INPUTS
    };
    /// Only a RAMB36E2 has those from CASOUTDBITERR on.
    enum Output : size_t {
        CASDOUTA,
        CASDOUTB,
        CASDOUTPA,
        CASDOUTPB,
        DOUTADOUT,
        DOUTBDOUT,
        DOUTPADOUTP,
        DOUTPBDOUTP,
        CASOUTDBITERR,
        CASOUTSBITERR,
        DBITERR,
        ECCPARITY,
        RDADDRECC,
        SBITERR,
        NUM_OUTPUTS
    };

    explicit RAMBxE2(Type type);

    [[nodiscard]] static BitWidth addressWidthOf(Type type) { return BitWidth(type == RAMB36E2 ? 15 : 14); }
    /// The widest port that still has `addressBits` bits of word address.
    [[nodiscard]] static size_t widestPort(Type type, size_t addressBits);

    RAMBxE2& setupPortA(const PortSetup& setup);
    RAMBxE2& setupPortB(const PortSetup& setup);
    RAMBxE2& setupClockDomains(ClockDomains clockDomains);

    [[nodiscard]] bool isSimpleDualPort() const;
    [[nodiscard]] bool isRom() const;

    /// Ties off all inputs but the addresses, with both ports disabled. Later connections replace the ties.
    void defaultInputs(bool writeEnableA, bool writeEnableB);

    void connectInput(size_t input, const Bit& bit) override;
    void connectInput(size_t input, const BVec& bvec) override;
    [[nodiscard]] Bit getOutputBit(size_t output) override;
    [[nodiscard]] BVec getOutputBVec(size_t output) override;

    /// `address` counts words of the port's width, so the port must be set up.
    void connectAddress(const BVec& address, bool portA);
    /// Both spread a word of a port width over data and parity lines, in the same way.
    void connectWriteData(const BVec& data, bool portA);
    [[nodiscard]] BVec getReadData(size_t width, bool portA);

    [[nodiscard]] std::string getTypeName() const override { return getName(); }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return cloneAs<RAMBxE2>(m_type); }

private:
    void setPortGenerics(char port, const PortSetup& setup);
    [[nodiscard]] BVec assembleReadData(size_t width, bool portA);

    /// How many halves of 18 Kb the block has.
    [[nodiscard]] size_t getNumHalves() const { return m_type == RAMB36E2 ? 2 : 1; }
    [[nodiscard]] BitWidth getDataWidth() const { return BitWidth(16 * getNumHalves()); }
    [[nodiscard]] BitWidth getParityWidth() const { return BitWidth(2 * getNumHalves()); }

    void checkPortWidth(size_t width) const;
    [[nodiscard]] bool needsBothPorts(size_t width) const;
    void checkOutputExists(size_t output) const;

    Type m_type;
    PortSetup m_portA;
    PortSetup m_portB;
};

class RAMB18E2 : public RAMBxE2 {
public:
    RAMB18E2() : RAMBxE2(Type::RAMB18E2) {}
};

class RAMB36E2 : public RAMBxE2 {
public:
    RAMB36E2() : RAMBxE2(Type::RAMB36E2) {}
};

} // namespace tsvl::scl::arch::xilinx
