/*
 * Follows clock settings from text to running hardware: text is parsed to an exact frequency, a
 * YAML config becomes a clock in the graph, and registers take their reset and retiming settings
 * from signals and arguments. The parser tests need no design, while the tests that build clocks
 * open a DesignScope first. The last two tests use a TestBench, which brings the clock that the
 * registers need, and compare simulated outputs cycle by cycle with values worked out by hand.
 */
#include "tsvl/frontend/Clock.h"

#include "support/Errors.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Register.h"
#include "tsvl/frontend/support/TestBench.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"

namespace tsvl::test {
namespace {

using hlim::ClockRational;
using utils::DesignError;
using ResetType = ClockConfig::ResetType;

// The text becomes the value of a `clock` key, so a bare "10ns" and a map in braces both reach
// loadConfig in the same way.
ClockConfig configFrom(const std::string& yaml) {
    ClockConfig config;
    config.loadConfig(utils::YamlConfigTree::fromText("clock: " + yaml)["clock"]);
    return config;
}

TEST(ClockFrequency, IsExactToThreeDecimals) {
    // Numbers are cut, not rounded, after the third decimal: 12345E-4 kHz is 1.2345 kHz and gives
    // 1234 Hz. A period is cut before it is inverted, so 3.3333 ns counts as 3.333 ns and gives
    // 10^12 / 3333 Hz as an exact fraction.
    const std::pair<const char*, ClockRational> cases[] = {
        {"100 MHz", 100'000'000},
        {"100mhz", 100'000'000},
        {" \t+10 ns \t", 100'000'000},
        {"156.25 MHz", 156'250'000},
        {"2.01 ns", {100'000'000'000, 201}},
        {"3.3333ns", {1'000'000'000'000, 3333}},
        {"1.0005 MHz", 1'000'000},
        {"0.0001 GHz", 0},
        {"1 THz", 1'000'000'000'000},
        {"2 s", {1, 2}},
        {".5ms", 2000},
        {"4. us", 250'000},
        {"2500 ps", 400'000'000},
        {"0.125 Hz", {1, 8}},
        {"1.5e2 KHz", 150'000},
        {"12345E-4 kHz", 1234},
        {"1e-99999999999999999999 Hz", 0},
        {"0e999 Hz", 0},
    };
    for (const auto& [text, frequency] : cases)
        EXPECT_EQ(parseClockFrequency(text), frequency) << text;
}

TEST(ClockFrequency, RefusesWhatIsNone) {
    // In thousandths, 1e17 is 1e20, and 18446745 THz is about 1.84467450e19 Hz. Both exceed 2^64,
    // which is about 1.84467441e19.
    for (const std::string text : {"-10 ns", "inf MHz", "NaN ns", "1e999 ns", "1e17 Hz", "18446745 THz"})
        EXPECT_ERROR(std::runtime_error, '\'' + text + "' is out of range", parseClockFrequency(text));
    // Text lacking a number or a unit is reported with an empty unit, even "MHz", where only the
    // number is absent.
    for (const char* text : {"", "100", "MHz", ". ns", "1e ns"})
        EXPECT_ERROR(std::runtime_error, "unknown clock period unit ''. must be", parseClockFrequency(text)) << text;
    EXPECT_ERROR(std::runtime_error, "unit 'mhzz'", parseClockFrequency("100 Mhzz"));
    EXPECT_ERROR(std::runtime_error, "'5 ns extra' goes on after its unit: 'extra'", parseClockFrequency("5 ns extra"));
    // The cut to three decimals leaves a period of 0.000, which has no reciprocal. The same cut on
    // a frequency just gives 0, and the refusal then comes from the clock.
    EXPECT_ERROR(std::exception, "bad rational: zero denominator", parseClockFrequency("0.0009 ns"));
}

TEST(ClockConfig, ReachesTheClockAndPrints) {
    const DesignScope design;
    ClockConfig config = configFrom("{period: 156.5 MHz, clock_edge: falling, reset_name: rst_n, reset_active: Low, "
                                    "reset_type: asynchronous, memory_reset_type: none, initialize_registers: false, "
                                    "initialize_memories: true, attributes: {keep: {type: boolean, value: 'true'}}}");
    config.m_name = "clk";
    // The printed value is rounded to 157 MHz, but the stored one stays exact, as the halved
    // 78'250'000 Hz below shows.
    EXPECT_EQ((std::ostringstream() << config).str(),
              "clk, period: 157 MHz, clock edge: FALLING, reset name: rst_n, reset type: ASYNCHRONOUS, memory reset "
              "type: NONE, reset active: LOW, initialize registers: 0, initialize memory: 1, keep: true");

    const Clock root(config);
    // Only the multiplier is given, so the derived clock must inherit name, reset, edge and
    // register attributes from its root.
    const hlim::Clock& derived = *root.deriveClock({.m_frequencyMultiplier = ClockRational(1, 2)}).getClk();
    const hlim::RegisterAttributes& attributes = derived.getRegAttribs();
    EXPECT_EQ(derived.getAbsoluteFrequency(), 78'250'000);
    EXPECT_EQ(derived.getName(), "clk");
    EXPECT_EQ(derived.getResetName(), "rst_n");
    EXPECT_EQ(derived.getTriggerEvent(), ClockConfig::TriggerEvent::FALLING);
    EXPECT_EQ(attributes.resetActive, ClockConfig::Active::LOW);
    EXPECT_EQ(attributes.resetType, ResetType::ASYNCHRONOUS);
    EXPECT_EQ(attributes.memoryResetType, ResetType::NONE);
    EXPECT_FALSE(attributes.initializeRegs);
    EXPECT_TRUE(attributes.initializeMemory);
    // An attribute written without a vendor is filed under "all".
    EXPECT_EQ(attributes.userDefinedVendorAttributes.at("all").at("keep").value, "true");

    // With no memory settings given, the memory reset type and memory initialization follow those
    // of the registers.
    const Clock followers(configFrom("{period: 1ns, reset_type: ASYNCHRONOUS, initialize_registers: false}"));
    EXPECT_EQ(followers.getClk()->getRegAttribs().memoryResetType, ResetType::ASYNCHRONOUS);
    EXPECT_FALSE(followers.getClk()->getRegAttribs().initializeMemory);
    EXPECT_EQ(Clock(configFrom("10ns")).getClk()->getName(), "sysclk");
}

TEST(Clock, RefusesImpossibleSettings) {
    const DesignScope design;
    EXPECT_ERROR(DesignError, "must have an absolute frequency", Clock(configFrom("{reset_name: r}")));
    EXPECT_ERROR(DesignError, "frequency of 0", Clock(configFrom("0.0001 GHz")));
    EXPECT_ERROR(DesignError, "multiplier", Clock({.m_absoluteFrequency = 1, .m_frequencyMultiplier = 2}));
    // Without a reset and without an initial value, a register would have no defined start.
    EXPECT_ERROR(DesignError, "Either a type of reset",
                 Clock(configFrom("{period: 1ns, reset_type: none, initialize_registers: false}")));
    EXPECT_ERROR(utils::InternalError, "not implemented yet", Clock(1).deriveClock({.m_absoluteFrequency = 1}));
    EXPECT_ERROR(std::runtime_error,
                 "unknown value 'Up' for enum tsvl::hlim::Clock::TriggerEvent. Valid values are "
                 "RISING, FALLING or RISING_AND_FALLING\n",
                 configFrom("{clock_edge: Up}"));
    // A DesignScope alone activates no clock, so both ways of making a register must fail here.
    EXPECT_ERROR(DesignError, "No clock scope active!", reg(Bit('1')));
    EXPECT_ERROR(DesignError, "No clock scope active!", Register<Bit>());
}

TEST(Reg, HandsOnResetValuesAndRetimingPermissions) {
    TestBench bench;
    const InputPin pin;
    Bit in = pin;
    // This register is made before `in` gets its reset value, so it starts undefined.
    const OutputPin withoutReset(reg(in));
    in.setResetValue('1');
    // The reset value travels on through the first register, so the second starts at '1' too and
    // the output shows 1, 1, 0.
    const OutputPin twoStages(reg(reg(in)));
    const OutputPin overridden(reg(in, '0'));

    const auto flagsOf = [&](const RegisterSettings& settings) {
        return hlim::nodeCast<hlim::Node_Register>(reg(in, settings).readPort().node)->getFlags();
    };
    EXPECT_EQ(flagsOf({.allowRetimingBackward = true}), hlim::Node_Register::ALLOW_RETIMING_BACKWARD);
    EXPECT_EQ(flagsOf({.allowRetimingForward = true}), hlim::Node_Register::ALLOW_RETIMING_FORWARD);
    // A text literal has no expansion policy, so four reset bits cannot be widened to eight.
    EXPECT_ERROR(DesignError, "no expansion policy", reg(BVec(8_b), "b0000"));

    bench.start();
    bench.set(pin, 0);
    // The characters stand for withoutReset, twoStages and overridden, in that order. The input is
    // 0 throughout, so a 1 can only come from a reset value.
    for (const char* expected : {"X10", "010", "000"}) {
        EXPECT_EQ(bench.getBits(withoutReset) + bench.getBits(twoStages) + bench.getBits(overridden), expected);
        bench.tick();
    }
}

TEST(Reg, BothFormsOfFeedbackCount) {
    TestBench bench;
    const InputPin enable;

    BVec plain(4_b);
    // The register reads what `plain` holds at the end of the design, so the addition under the IF
    // further down feeds back into it.
    plain = reg(plain, 14);
    const OutputPins plainOut(plain);

    Register<BVec> counter(4_b);
    counter.setReset(3);
    // The later reset value replaces the earlier one, so counting starts at 14.
    counter.setReset(14);
    counter.setName("counter");
    const OutputPins counterOut(counter);

    Register<Bit> toggle;
    toggle.setReset('0');
    const OutputPin toggleOut(toggle);

    IF (enable) {
        plain += 1;
        // Subtracting 15 equals adding 1 modulo 16, so this counter must keep step with `plain`.
        counter -= 15;
        toggle = !toggle;
    }

    for (const bool optimised : {false, true}) {
        if (optimised)
            bench.design.postprocess();
        bench.start();
        // The checked counts are 14, 15, 15, 0, 1, 1, 1: the steps cover holding as well as the
        // wrap past 15. Starting the bench again resets the registers, so the optimised round
        // begins at 14 too.
        for (uint64_t count = 14; const uint64_t step : {1, 0, 1, 1, 0, 0, 1}) {
            EXPECT_EQ(bench.get(plainOut), count % 16);
            EXPECT_EQ(bench.get(counterOut), count % 16);
            EXPECT_EQ(bench.get(toggleOut), count % 2);
            bench.set(enable, step);
            bench.tick();
            count += step;
        }
    }
}

} // namespace
} // namespace tsvl::test
