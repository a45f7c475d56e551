/*
 * Checks the block RAM primitives RAMB18E2 and RAMB36E2 without a memory around them. The first
 * test sets up both ports and reads the result back as generics from a clone; the second expects a
 * refusal for pins of the wrong type or width and for widths that a port cannot serve. What the
 * address and data helpers accept depends on the set-up calls made before, so the order of the
 * statements matters there.
 */
#include "tsvl/scl/arch/xilinx/RAMBxE2.h"

#include "support/Errors.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::test {
namespace {

using namespace scl::arch::xilinx;
using utils::DesignError;
using utils::InternalError;

BVec zeros(size_t width) {
    return constBVec(0, BitWidth(width));
}

TEST(RAMBxE2, WritesItsSetUpAsGenericsWhichACloneKeeps) {
    DesignScope design;
    auto* ram = DesignScope::createNode<RAMB36E2>();
    // Port B is given by position: write mode, cascade order, read width 4, write width 9 and no
    // output register. Port A names just two fields, so the text below also pins the defaults:
    // "NO_CHANGE", no cascade and a write width of 0.
    ram->setupPortA({.readWidth = 18, .outputRegs = true})
        .setupPortB({RAMBxE2::WriteMode::WRITE_FIRST, RAMBxE2::CascadeOrder::LAST, 4, 9, false})
        .setupClockDomains(RAMBxE2::ClockDomains::INDEPENDENT);

    const auto clone = ram->cloneUnconnected();
    EXPECT_EQ(clone->getTypeName(), "RAMB36E2");
    std::string generics;
    for (const auto& [name, value] : dynamic_cast<const RAMBxE2&>(*clone).getGenericParameters())
        generics += name + '=' + value + ' ';
    // The whole text is compared, sorted by name, so a generic that is added, lost or changed
    // shows up here.
    EXPECT_EQ(generics, R"(CASCADE_ORDER_A="NONE" CASCADE_ORDER_B="LAST" CLOCK_DOMAINS="INDEPENDENT" DOA_REG=1 )"
                        R"(DOB_REG=0 READ_WIDTH_A=18 READ_WIDTH_B=4 SIM_COLLISION_CHECK="GENERATE_X_ONLY" )"
                        R"(WRITE_MODE_A="NO_CHANGE" WRITE_MODE_B="WRITE_FIRST" WRITE_WIDTH_A=0 WRITE_WIDTH_B=9 )");
}

TEST(RAMBxE2, RefusesConnectionsThatThePrimitiveCannotTake) {
    DesignScope design;
    RAMBxE2& half = *DesignScope::createNode<RAMB18E2>();
    RAMBxE2& full = *DesignScope::createNode<RAMB36E2>();

    EXPECT_ERROR(DesignError, "only available for RAMB32E2!", half.connectInput(RAMBxE2::ECCPIPECE, Bit('0')));
    EXPECT_ERROR(DesignError, "bit to bvec input of RAMBxE2!", full.connectInput(RAMBxE2::WEA, Bit('0')));
    EXPECT_ERROR(DesignError, "bvec to bit input!", full.connectInput(RAMBxE2::SLEEP, zeros(1)));
    // The full block has 32 data bits on this pin, twice the 16 of the half block, so 16 are too
    // few.
    EXPECT_ERROR(DesignError, "bvec.size() == 16*mult", full.connectInput(RAMBxE2::DINADIN, zeros(16)));
    EXPECT_ERROR(DesignError, "bvec.size() == 14", half.connectInput(RAMBxE2::ADDRARDADDR, zeros(15)));
    EXPECT_ERROR(DesignError, "not available in RAMB18E2!", half.getOutputBVec(RAMBxE2::ECCPARITY));
    EXPECT_ERROR(DesignError, "not available in RAMB18E2!", half.getOutputBit(RAMBxE2::SBITERR));
    EXPECT_ERROR(DesignError, "bvec from bit output of RAMBxE2!", full.getOutputBVec(RAMBxE2::SBITERR));
    EXPECT_ERROR(DesignError, "bit from bvec output of RAMBxE2!", full.getOutputBit(RAMBxE2::DOUTADOUT));

    EXPECT_ERROR(InternalError, "Invalid width", full.connectAddress(zeros(9), true));
    EXPECT_ERROR(InternalError, "Invalid width", full.connectWriteData(zeros(8), false));
    EXPECT_ERROR(InternalError, "Invalid width", half.getReadData(72, true));
    // The flag means port A when true. At the widest setting, 36 bits for the half block and 72
    // for the full one, the two ports share the work: A reads and B writes, so each is refused the
    // other's part.
    EXPECT_ERROR(InternalError, "only port B can write!", half.connectWriteData(zeros(36), true));
    EXPECT_ERROR(InternalError, "only port A can read!", full.getReadData(72, false));

    // The calls above ran on ports without a set-up, and these widths change which check is
    // reached. The half block now reads 36 bits on port A but writes 18 there, and the full block
    // has a width on port B only, so neither passes for simple dual port.
    half.setupPortA({.readWidth = 36, .writeWidth = 18});
    full.setupPortB({.readWidth = 36});
    EXPECT_ERROR(InternalError, "or in simple dual port mode RAMB18E2!", half.connectAddress(zeros(9), true));
    EXPECT_ERROR(InternalError, "only available in simple dual port mode!", full.getReadData(72, true));
    EXPECT_ERROR(DesignError, "", full.connectAddress(zeros(11), false));
}

} // namespace
} // namespace tsvl::test
