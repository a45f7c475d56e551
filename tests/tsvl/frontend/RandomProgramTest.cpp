/*
 * Generates random hardware programs and computes the same program with 64-bit integers, so that
 * simulation has an independent answer to meet. The constructor makes input pins and variables,
 * runs random statements on them, and attaches output pins after each round together with the
 * expected samples. Conditions are modelled by passing down the set of cycles in which a statement
 * takes effect. The test then plays the samples back twice, on the raw graph and on the optimised
 * one. A signal and its integer model must be changed together, in width, policy and samples.
 */
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Shifts.h"
#include "tsvl/frontend/support/TestBench.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <random>

namespace tsvl::test {
namespace {

constexpr size_t CYCLES = 24;
using Samples = std::array<uint64_t, CYCLES>;

// Builds a trace by calling the function once per cycle in ascending order, so a random source
// draws a fresh value for each.
Samples eachCycle(auto valueInCycle) {
    Samples samples;
    for (size_t t = 0; t < CYCLES; ++t)
        samples[t] = valueInCycle(t);
    return samples;
}

uint64_t cut(uint64_t number, size_t width) {
    // Width 64 needs its own case because shifting a 64-bit number by 64 is undefined in C++.
    return width == 64 ? number : number % (uint64_t{1} << width);
}

// Bit 0 comes first, and a width of zero gives 0.
uint64_t fromBits(size_t width, auto bitAt) {
    uint64_t number = 0;
    for (size_t i = 0; i < width; ++i)
        number |= uint64_t{bitAt(i) ? 1u : 0u} << i;
    return number;
}

bool bitOf(uint64_t number, size_t index) {
    return (number >> index) % 2 != 0;
}

/// The integer side of a vector: its value in each cycle.
struct Number {
    // Fills the new upper bits as the policy says: 0b10 of width 2 with sign expansion becomes
    // 0b1110 at width 4. Policies other than one and sign fill with zeros.
    [[nodiscard]] uint64_t widened(size_t t, size_t newWidth) const {
        const bool fill = policy == Expansion::one || (policy == Expansion::sign && bitOf(samples[t], width - 1));
        return fromBits(newWidth, [&](size_t i) { return i < width ? bitOf(samples[t], i) : fill; });
    }

    size_t width;
    Expansion policy;
    Samples samples;
};

// The signal must carry the same policy as the model, or the two would widen differently in the
// next operation.
struct Vector : Number {
    BVec signal;
};

struct Flag {
    Bit signal;
    Samples samples;
};

/// Builds a random design, and works out with plain integers alongside what each of its values must be.
class RandomProgram {
public:
    explicit RandomProgram(unsigned seed) : m_random(seed) {
        // The widths reach from a single bit up to 64. A braced list is evaluated from left to
        // right, so the draws happen in this order.
        for (const size_t width : {size_t{1}, 1 + below(4), 1 + below(12), 1 + below(64)}) {
            const Samples samples = eachCycle([&](size_t) { return cut(m_random(), width); });
            m_inputs.push_back({InputPins(BitWidth(width)), samples});
            m_variables.push_back(withPolicy(m_inputs.back().pin, width, samples));
        }
        for (int i = 0; i < 4; ++i) {
            // At the top level statements take effect in every cycle.
            block(3, eachCycle([](size_t) { return 1; }));
            // Outputs are attached after each of the four rounds, so intermediate values of the
            // variables are checked as well as the final ones.
            for (const Vector& variable : m_variables)
                m_outputs.push_back({OutputPins(variable.signal), variable.samples});
        }
        // Checking uses only the ports, so the variables and their signals are let go before the
        // design is simulated or optimised.
        m_variables.clear();
    }

    void check(TestBench& bench) const {
        bench.start();
        // Inputs for a cycle are set before outputs are read, because logic without registers
        // responds within the same cycle. The clock edge follows in the loop header. Starting the
        // bench puts registers at their reset values, which are their samples for cycle 0.
        for (size_t t = 0; t < CYCLES; ++t, bench.tick()) {
            for (const auto& [pin, samples] : m_inputs)
                bench.set(pin, samples[t]);
            for (const auto& [pin, samples] : m_outputs)
                ASSERT_EQ(bench.get(pin), samples[t]) << "cycle " << t << ", pin " << pin.getNode()->getId();
        }
    }

private:
    template<class Pin>
    struct Port {
        Pin pin;
        Samples samples;
    };

    struct Slice {
        size_t offset;
        size_t width;
        size_t stride;
    };

    // The limit must not be zero. Using the remainder avoids the standard distributions, whose
    // results may differ between libraries.
    size_t below(size_t limit) { return m_random() % limit; }
    Vector& anyVariable() { return m_variables[below(m_variables.size())]; }

    Slice anySlice(size_t parentWidth) {
        const size_t offset = below(parentWidth);
        // The first factor is 0 or 1, so the stride is 1 in two thirds of the draws and otherwise
        // 2 or 3.
        const size_t stride = 1 + below(4) / 2 * below(3);
        // The width is at least 1 and at most what fits: in 8 bits, offset 2 and stride 3 leave (8
        // - 1 - 2) / 3 + 1 = 2 positions, bits 2 and 5.
        return {offset, 1 + below((parentWidth - 1 - offset) / stride + 1), stride};
    }

    // Checks the width of the result and gives it a random policy. Extending by 0 bits changes the
    // policy alone. The samples are cut here, so callers may pass integers that have run over the
    // width.
    Vector withPolicy(const BVec& signal, size_t width, const Samples& samples) {
        EXPECT_EQ(signal.size(), width);
        const auto policy = std::array{Expansion::zero, Expansion::one, Expansion::sign}[below(3)];
        return {{width, policy, eachCycle([&](size_t t) { return cut(samples[t], width); })}, ext(signal, 0_b, policy)};
    }

    Vector literal() {
        // Values start at 2 because -1 is converted by a different rule and becomes 32 ones.
        const int value = static_cast<int>(below(300)) + 2;
        if (below(2) == 0)
            return withPolicy(value, std::bit_width(unsigned(value)), eachCycle([&](size_t) { return value; }));
        // The fewest bits of a negative number: for -5, value - 1 is 4 with three bits, plus the
        // sign makes four, 1011.
        const size_t width = std::bit_width(unsigned(value - 1)) + 1;
        return {{width, Expansion::sign, eachCycle([&](size_t) { return cut(-int64_t{value}, width); })}, -value};
    }

    Vector sliceOf(const Vector& a, const Slice& s) {
        return withPolicy(a.signal(s.offset, s.width, s.stride), s.width, eachCycle([&](size_t t) {
                              return fromBits(s.width,
                                              [&](size_t i) { return bitOf(a.samples[t], s.offset + i * s.stride); });
                          }));
    }

    Vector binary(const Vector& a, const Vector& b) {
        const size_t width = std::max(a.width, b.width);
        // The same generic lambda runs on the signals and on the integers, so both sides perform
        // the same operation. Signals widen by their own policies, and the integers are widened
        // beforehand.
        const auto apply = [&](auto op) {
            return withPolicy(op(a.signal, b.signal), width,
                              eachCycle([&](size_t t) { return op(a.widened(t, width), b.widened(t, width)); }));
        };
        switch (below(8)) {
        case 0: return apply([](const auto& x, const auto& y) { return x + y; });
        // Unsigned integers wrap, and the later cut brings the result to the vector's width: 1 - 2
        // at four bits gives 15.
        case 1: return apply([](const auto& x, const auto& y) { return x - y; });
        case 2: return apply([](const auto& x, const auto& y) { return x * y; });
        case 3: return apply([](const auto& x, const auto& y) { return x & y; });
        case 4: return apply([](const auto& x, const auto& y) { return x | y; });
        case 5: return apply([](const auto& x, const auto& y) { return ~(x ^ y); });
        // The forced low bit keeps the divisor from being zero, which would be undefined for the
        // integers. The divisor is also never below x, so the quotient is 0 or 1.
        case 6: return apply([](const auto& x, const auto& y) { return x / (x | y | 1u); });
        default: return apply([](const auto& x, const auto& y) { return x % ((x & y) | 1u); });
        }
    }

    /// `kind`: zeros, ones, the bit at the vacated end, or rotation.
    static uint64_t shifted(uint64_t number, size_t width, bool left, size_t kind, size_t distance) {
        // Moving one place at a time needs no special case for distances beyond the width.
        for (; distance > 0; --distance) {
            const bool top = bitOf(number, width - 1);
            const bool bottom = bitOf(number, 0);
            // For 1000 shifted left by one, kind 2 repeats the bottom bit and gives 0000, while
            // kind 3 brings the top bit round and gives 0001.
            const uint64_t fill = std::array{false, true, left ? bottom : top, left ? top : bottom}[kind];
            number = left ? cut(number << 1 | fill, width) : number >> 1 | fill << (width - 1);
        }
        return number;
    }

    Vector constantShift(const Vector& a) {
        const bool left = below(2) == 0;
        const size_t kind = below(4);
        // Reaches up to two places beyond the width, so shifting everything out is covered too.
        const int distance = static_cast<int>(below(a.width + 3));
        // The sign of the distance holds the direction, positive for left. Kind 0 uses the plain
        // operators instead of this description.
        const ConstShiftOp op{left ? distance : -distance, kind == 2, kind == 2, kind == 3, kind == 1};
        const BVec result = kind != 0 ? shiftConst(a.signal, op) : left ? a.signal << distance : a.signal >> distance;
        return withPolicy(result, a.width,
                          eachCycle([&](size_t t) { return shifted(a.samples[t], a.width, left, kind, distance); }));
    }

    Vector variableShift(const Vector& a, const Vector& b) {
        // The order matters: the first four shift left, and within each half the position equals
        // the `kind` that shifted() expects. Choice 6 is thus a right shift of kind 2.
        constexpr std::array shifts{shiftLeft,  shiftLeftFill,  shiftLeftArith,  rotateLeft,
                                    shiftRight, shiftRightFill, shiftRightArith, rotateRight};
        // At most four bits are used, so the distance stays below 16 but can still exceed the
        // width of `a`.
        const Vector amount = sliceOf(b, {0, std::min<size_t>(b.width, 1 + below(4)), 1});
        const size_t choice = below(shifts.size());
        return withPolicy(shifts[choice](a.signal, amount.signal), a.width, eachCycle([&](size_t t) {
                              return shifted(a.samples[t], a.width, choice < 4, choice % 4, amount.samples[t]);
                          }));
    }

    Vector selection(const Flag& selector, const Vector& a, const Vector& b) {
        const size_t width = std::max(a.width, b.width);
        // The mux takes its second entry when the selector is 1. Both entries are widened to the
        // broader one by their own policies.
        return withPolicy(mux(selector.signal, {a.signal, b.signal}), width,
                          eachCycle([&](size_t t) { return (selector.samples[t] ? b : a).widened(t, width); }));
    }

    // Models a register made under the current condition: it loads the value of the cycle before
    // if that cycle was enabled, and otherwise holds. The random first sample doubles as its reset
    // value.
    Vector delayed(const Vector& a, const Samples& enabled) {
        Samples samples{cut(m_random(), a.width)};
        for (size_t t = 1; t < CYCLES; ++t)
            samples[t] = enabled[t - 1] ? a.samples[t - 1] : samples[t - 1];
        return {{a.width, a.policy, samples}, reg(a.signal, constBVec(samples[0], BitWidth(a.width)))};
    }

    // Depth falls with each recursion, and at 0 only a literal or a copy of a variable remains,
    // which ends it. Both operands are built even if the chosen operation ignores the second one,
    // so some logic is left without a use.
    Vector expression(int depth, const Samples& enabled) {
        if (depth == 0)
            return below(6) == 0 ? literal() : anyVariable();
        const Vector a = expression(depth - 1, enabled);
        const Vector b = expression(depth - 1, enabled);
        switch (below(9)) {
        case 0: return sliceOf(a, anySlice(a.width));
        case 1: return constantShift(a);
        case 2: return variableShift(a, b);
        case 3: return selection(condition(depth - 1, enabled), a, b);
        case 4: return delayed(a, enabled);
        default: return binary(a, b);
        }
    }

    Flag condition(int depth, const Samples& enabled) {
        const Vector a = expression(depth, enabled);
        const Vector b = expression(0, enabled);
        const size_t width = std::max(a.width, b.width);
        const size_t i = below(a.width);
        const auto compare = [&](auto op) -> Flag {
            // The comparison operators widen the signals themselves, while the integers must first
            // be brought to the common width. Both are compared as unsigned numbers.
            return {op(a.signal, b.signal),
                    eachCycle([&](size_t t) { return op(a.widened(t, width), b.widened(t, width)); })};
        };
        const auto combine = [&](auto op) -> Flag {
            // Works on single bits: a random one of `a` and the top one of `b`.
            return {op(a.signal[i], b.signal.msb()),
                    eachCycle([&](size_t t) { return op(bitOf(a.samples[t], i), bitOf(b.samples[t], b.width - 1)); })};
        };
        switch (below(12)) {
        case 0: return compare([](const auto& x, const auto& y) { return x == y; });
        case 1: return compare([](const auto& x, const auto& y) { return x != y; });
        case 2: return compare([](const auto& x, const auto& y) { return x < y; });
        case 3: return compare([](const auto& x, const auto& y) { return x > y; });
        case 4: return compare([](const auto& x, const auto& y) { return x <= y; });
        case 5: return compare([](const auto& x, const auto& y) { return x >= y; });
        case 6: return combine([](const auto& x, const auto& y) { return x & !y; });
        case 7: return combine([](const auto& x, const auto& y) { return x | y; });
        case 8: return combine([](const auto& x, const auto& y) { return x ^ y; });
        case 9: return combine([](const auto& x, const auto& y) { return x == y; });
        case 10: return combine([](const auto& x, const auto& y) { return x != y; });
        default: return {a.signal.lsb(), eachCycle([&](size_t t) { return bitOf(a.samples[t], 0); })};
        }
    }

    void assignWhole(Vector& target, Vector value, const Samples& enabled) {
        if (below(2) == 0)
            target.signal = value.signal;
        else
            target.signal = std::move(value.signal);
        const size_t width = std::max(target.width, value.width);
        // Uses the old width of the target, which may grow here, so the new width is stored only
        // afterwards. In cycles that are not enabled the target keeps its value, widened by its
        // own policy.
        target.samples = eachCycle([&](size_t t) { return (enabled[t] ? value : target).widened(t, width); });
        target.width = width;
    }

    static void overwrite(Number& target, const Slice& s, const Number& value, const Samples& enabled) {
        for (size_t t = 0; t < CYCLES; ++t)
            for (size_t i = 0; i < s.width && enabled[t]; ++i) {
                const size_t position = s.offset + i * s.stride;
                // Flips just the bits that differ and leaves those between the strides alone.
                // Writing 11 to offset 1 with stride 2 turns 0000 into 1010.
                if (bitOf(target.samples[t], position) != bitOf(value.widened(t, s.width), i))
                    target.samples[t] ^= uint64_t{1} << position;
            }
    }

    void assignSlice(Vector& target, const Vector& source, const Samples& enabled) {
        const Slice outer = anySlice(target.width);
        const Slice inner = anySlice(outer.width);
        // Cut so that the source is no wider than the slice. A narrower one is widened by its
        // policy on both sides.
        const Vector value = sliceOf(source, {0, std::min(source.width, inner.width), 1});
        target.signal(outer.offset, outer.width, outer.stride)(inner.offset, inner.width, inner.stride) = value.signal;
        // Combines the two slices into one. An outer slice at offset 1 with stride 2 and an inner
        // one at offset 1 with stride 1 give offset 1 + 1 * 2 = 3 and stride 2.
        overwrite(target, {outer.offset + inner.offset * outer.stride, inner.width, inner.stride * outer.stride}, value,
                  enabled);
    }

    void assignBit(Vector& target, const Flag& value, const Samples& enabled) {
        const size_t index = below(target.width);
        (index + 1 == target.width ? target.signal.msb() : target.signal[index]) = value.signal;
        // A one-bit value in a one-bit slice is never widened, so its policy plays no part.
        overwrite(target, {index, 1, 1}, {1, Expansion::none, value.samples}, enabled);
    }

    void branch(int depth, const Samples& enabled) {
        // Narrows the enabled cycles to those in which the flag also has the wanted level.
        const auto where = [](const Samples& outer, const Flag& flag, bool level) {
            return eachCycle([&](size_t t) { return outer[t] && (flag.samples[t] != 0) == level; });
        };
        // Both conditions are built before the IF opens, so registers inside them are still
        // enabled by the outer cycles alone.
        const Flag first = condition(1, enabled);
        const Flag second = condition(0, enabled);
        // The second condition counts only where the first one failed, as an ELSE IF demands.
        const Samples rest = where(enabled, first, false);
        if (below(2) == 0) {
            IF (first.signal)
                block(depth - 1, where(enabled, first, true));
        } else {
            IF (first.signal)
                block(depth - 1, where(enabled, first, true));
            ELSE IF (second.signal) block(depth - 1, where(rest, second, true));
            ELSE block(depth - 1, where(rest, second, false));
        }
    }

    void block(int depth, const Samples& enabled) {
        for (size_t remaining = 1 + below(3); remaining > 0; --remaining) {
            // The reference stays valid while expressions are built, because variables are added
            // only at the start of the constructor.
            Vector& target = anyVariable();
            // At depth 0 the draw leaves out branches, which bounds the nesting. Above that, three
            // draws in seven open one.
            switch (below(depth == 0 ? 4 : 7)) {
            case 0: assignWhole(target, expression(2, enabled), enabled); break;
            case 1: assignSlice(target, expression(1, enabled), enabled); break;
            case 2: assignBit(target, condition(1, enabled), enabled); break;
            // Naming a signal must not affect its value, so the model is left as it is.
            case 3: target.signal.setName("variable"); break;
            default: branch(depth, enabled);
            }
        }
    }

    std::mt19937_64 m_random;
    std::vector<Port<InputPins>> m_inputs;
    std::vector<Port<OutputPins>> m_outputs;
    std::deque<Vector> m_variables;
};

TEST(RandomProgram, AgreesWithIntegersBeforeAndAfterOptimisation) {
    // Stops after the first seed that fails, so the log shows one program instead of many.
    for (unsigned seed = 0; seed < 60 && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestBench bench;
        // The program creates its pins in the design of the bench, so the bench has to exist
        // first.
        const RandomProgram program(seed);
        program.check(bench);

        SCOPED_TRACE("optimised");
        bench.design.postprocess();
        // The expected samples are the same as before, since optimisation may change the graph but
        // not what the pins show.
        program.check(bench);
    }
}

} // namespace
} // namespace tsvl::test
