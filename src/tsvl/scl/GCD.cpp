/*
 * Builds a binary GCD as two stages joined by a ready/valid handshake. The first halves and
 * subtracts a pair until both numbers are equal, counting the halvings they shared; the second
 * doubles the result once for each of those. Within a cycle, later assignments build on earlier
 * ones, so loading must be described before the steps, and the steps before the offer of the
 * result.
 */
#include "tsvl/scl/GCD.h"

#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/GroupScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pack.h"
#include "tsvl/frontend/Register.h"
#include "tsvl/frontend/Shifts.h"
#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::scl {

namespace {

/// What both stages hold: a pair of numbers, which they take from the input whenever they are idle.
struct Stage {
    Stage(GCDOperands& input, BitWidth widthOfB) : a(input.a.getWidth()), b(widthOfB) {
        active.setReset('0');
        setName(a, "a");
        setName(b, "b");
        setName(active, "active");

        // This must read `active` before loading sets it, or the stage would refuse the very pair
        // that it takes.
        input.ready = !active;
        loading = input.valid & input.ready;
        IF (loading) {
            a = input.a;
            b = input.b;
            active = '1';
        }
    }

    /// Drives `valid`, and becomes idle once the result is taken.
    void offerResult(const Bit& finished, Bit& valid, const Bit& ready) {
        // No step changes a finished pair, so the result holds still until `ready` comes.
        valid = active & finished;
        IF (valid & ready)
            active = '0';
    }

    Register<BVec> a;
    Register<BVec> b;
    Register<Bit> active;
    Bit loading;
};

/// The plain literal would widen a counter of no bits, which operands of one bit have.
BVec oneFor(const BVec& counter) {
    return constBVec(1, counter.getWidth());
}

/// Of two odd numbers, leaves the smaller one in `a` and half their distance in `b`.
void subtractOdd(BVec& a, BVec& b) {
    // The extra top bit serves as the sign. For 9 and 15 the difference is -6, which is negated to
    // 6; `a` stays 9 and `b` becomes 3. The distance of two odd numbers is even, so dropping its
    // lowest bit loses nothing.
    const BVec wideA = pack('0', a);
    const BVec wideB = pack('0', b);
    BVec magnitude = wideA - wideB;
    const Bit aIsSmaller = magnitude.msb();
    IF (aIsSmaller)
        magnitude = ~magnitude + 1;

    a = mux(aIsSmaller, {b, a});
    b = magnitude(Selection::from(1));
}

void reduceOnce(BVec& a, BVec& b, BVec& commonTwos) {
    // Both flags are taken before the shifts, so that one step never halves and subtracts. 12 and
    // 8 go to 6 and 4, 3 and 2, 3 and 1, then 1 and 1 with two common twos, which makes 4.
    const Bit aIsEven = !a.lsb();
    const Bit bIsEven = !b.lsb();
    IF (aIsEven)
        a >>= 1;
    IF (bIsEven)
        b >>= 1;
    IF (aIsEven & bIsEven)
        commonTwos += oneFor(commonTwos);
    IF (!(aIsEven | bIsEven))
        subtractOdd(a, b);
}

} // namespace

StreamSource<BVec> binaryGCD(GCDOperands& input, size_t stepsPerCycle) {
    GroupScope entity(hlim::NodeGroup::ENTITY);
    entity.setName("gcd").setComment("Compute the greatest common divisor of two integers using binary GCD.");

    GCDOperands factors = binaryGCDStage(input, stepsPerCycle);
    return binaryGCDShiftStage(factors, stepsPerCycle);
}

GCDOperands binaryGCDStage(GCDOperands& input, size_t stepsPerCycle) {
    TSVL_DESIGN_CHECK(input.a.size() != 0 && input.b.size() <= input.a.size(),
                      "The first operand of a GCD must have bits, and no fewer than the second.");
    // `b` gets the full width of `a`, since half a distance can outgrow a narrow second operand:
    // 255 and 1 leave 127.
    Stage stage(input, input.a.getWidth());
    // Nonzero numbers of n bits share at most n - 1 twos: 7 for 8 bits, which fit into 3.
    Register<BVec> d(BitWidth(utils::Log2C(input.a.size())));
    setName(d, "d");
    IF (stage.loading)
        d = constBVec(0, d.getWidth());

    for (size_t step = 0; step < stepsPerCycle; ++step)
        IF (stage.a != stage.b)
            reduceOnce(stage.a, stage.b, d);

    GCDOperands output;
    output.a = stage.a;
    output.b = d;
    stage.offerResult(stage.a == stage.b, output.valid, output.ready);
    return output;
}

StreamSource<BVec> binaryGCDShiftStage(GCDOperands& input, size_t stepsPerCycle) {
    Stage stage(input, input.b.getWidth());
    for (size_t step = 0; step < stepsPerCycle; ++step)
        IF (stage.b != 0) {
            stage.a <<= 1;
            stage.b -= oneFor(stage.b);
        }

    StreamSource<BVec> output(input.a.getWidth());
    output = stage.a;
    stage.offerResult(stage.b == 0, output.valid, output.ready);
    return output;
}

} // namespace tsvl::scl
