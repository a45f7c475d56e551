/*
 * Implements vectors on top of signal nodes: an assignment connects a new driver to the node, and
 * a read hands out the present driver. A view shares its parent's node and adds a Range, which
 * turns reads into extracting rewires and writes into replacing ones. Values meet in `assign`,
 * which fills up narrow ones, passes wide ones to `assignWider` and, under a condition, selects
 * between the old and the new value. Ranges and bit offsets count in bits of the node, also for
 * views of views.
 */
#include "tsvl/frontend/BVec.h"

#include "tsvl/frontend/Literals.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/utils/Exceptions.h"

#include <bit>

namespace tsvl {

using hlim::ConnectionType;

namespace {

std::string describeMisfit(const Selection& selection, size_t parentWidth) {
    return "The selection from bit " + std::to_string(selection.start) + " with width " +
           std::to_string(selection.width) + " does not lie within " + std::to_string(parentWidth) + " bits.";
}

SignalReadPort makeIntegerConstant(uint64_t value, size_t width, Expansion policy) {
    return SignalReadPort(makeConstantNode(parseBVec(value, BitWidth(width)), ConnectionType::BITVEC), policy);
}

/// Calls `visit(offset in the node, offset in the view, width)` for each run of neighbouring bits, lowest first.
template<class Visitor>
void forEachRun(const BVec::Range& range, Visitor visit) {
    // A contiguous range is a single run, even when it is empty. Otherwise each bit is its own
    // run: offset 2, stride 3 and width 2 visit (2, 0, 1) and (5, 1, 1).
    if (range.stride == 1)
        return visit(range.offset, 0, range.width);
    for (size_t i = 0; i < range.width; ++i)
        visit(range.bitOffset(i), i, 1);
}

BVec widen(SignalReadPort value, BitWidth increment) {
    if (increment != 0_b)
        value = value.expand(BitWidth(hlim::getOutputWidth(value)) + increment, ConnectionType::BITVEC);
    return BVec(value);
}

} // namespace

BVecDefaultValue::BVecDefaultValue(const BVec& value) : m_nodePort(value.readPort()) {}

BVecDefaultValue& BVecDefaultValue::operator=(const BVec& value) {
    // The explicit temporary selects the implicit copy assignment; assigning `value` itself would
    // call this operator again.
    return *this = BVecDefaultValue(value);
}

BVec::Range::Range(const Selection& s, const Range& r) : subset(true) {
    TSVL_DESIGN_CHECK(s.stride > 0);
    // These forms count bits of the parent, not steps, so they do not combine with a larger
    // stride.
    if (s.untilEnd || s.width < 0)
        TSVL_DESIGN_CHECK(s.stride <= 1);

    const auto parentWidth = static_cast<int64_t>(r.width);
    const int64_t start = s.start < 0 ? parentWidth + s.start : s.start;
    TSVL_DESIGN_CHECK(start >= 0, describeMisfit(s, r.width));
    // A negative width is taken off the parent's whole width, not off what follows `start`. Within
    // 8 bits, start 1 and width -2 select the 6 bits from 1 to 6.
    const int64_t count = s.untilEnd ? parentWidth - start : s.width < 0 ? parentWidth + s.width : s.width;
    TSVL_DESIGN_CHECK(count >= 0, describeMisfit(s, r.width));

    // Judged by division and before any offset is computed, so that nothing can wrap around into the range.
    const auto first = static_cast<size_t>(start);
    width = static_cast<size_t>(count);
    // Within 8 bits, start 1, width 3 and stride 3 pass, as 2 <= (7 - 1) / 3, and select bits 1, 4
    // and 7. Start 2 fails, as 2 > (7 - 2) / 3. The test of `first` comes before the subtraction,
    // which could wrap otherwise. An empty selection may start anywhere from 0 on.
    if (width != 0 && (first >= r.width || width - 1 > (r.width - 1 - first) / s.stride))
        utils::throwDesignError(__FILE__, __LINE__, "width == 0 || bitOffset(width - 1) <= r.bitOffset(r.width - 1)",
                                describeMisfit(s, r.width));
    // Selections compose: in a view with offset 4 and stride 2, start 1 with stride 2 and width 2
    // gives offset 6 and stride 4, so bits 6 and 10 of the node.
    offset = r.offset + first * r.stride;
    // One bit or none has no step. A fixed stride of 1 lets such ranges compare equal as keys of
    // `m_rangeAliases` and pass through `forEachRun` as one run.
    stride = width > 1 ? s.stride * r.stride : 1;
}

size_t BVec::Range::bitOffset(size_t idx) const {
    TSVL_CHECK(idx < width);
    return offset + idx * stride;
}

BVec::BVec() = default;

// Neither the range nor the cached views are copied. A copy of a view is a whole vector of the
// view's width with its own node, and a copy of a vector without a node has none either.
BVec::BVec(const BVec& other) : ElementarySignal() {
    *this = other;
}

BVec::BVec(BVec&& other) : ElementarySignal() {
    takeOver(other);
}

BVec::BVec(BitWidth width, Expansion policy) {
    initialize(width.bits(), policy);
}

BVec::BVec(const SignalReadPort& value) {
    assign(value);
}

BVec::BVec(const BVecDefaultValue& defaultValue) : BVec(BitWidth(hlim::getOutputWidth(defaultValue.getNodePort()))) {
    *this = defaultValue;
}

BVec::BVec(const char* literal) {
    *this = literal;
}

BVec::BVec(hlim::Node_Signal* node, const Range& range, Expansion policy, uint64_t initialScopeId)
    : ElementarySignal(node, initialScopeId), m_range(range), m_expansionPolicy(policy) {
    const ConnectionType connType = getNode()->getOutputConnectionType(0);
    TSVL_DESIGN_CHECK(connType.interpretation == hlim::ConnectionType::BITVEC);
    // Offsets grow with the index, so the last bit stands for all. An empty range has no last bit,
    // and `width - 1` would wrap.
    if (m_range.width != 0 && connType.width <= m_range.bitOffset(m_range.width - 1))
        utils::throwDesignError(__FILE__, __LINE__,
                                "m_range.width == 0 || connType.width > m_range.bitOffset(m_range.width-1)");
}

BVec::~BVec() = default;

BVec& BVec::operator=(const BVec& other) {
    if (other.valid())
        assign(other.readPort());
    return *this;
}

BVec& BVec::operator=(BVec&& other) {
    takeOver(other);
    return *this;
}

BVec& BVec::operator=(BitWidth width) {
    if (valid())
        utils::throwDesignError(__FILE__, __LINE__, "!m_node");
    initialize(width.bits(), m_expansionPolicy);
    return *this;
}

BVec& BVec::operator=(const BVecDefaultValue& defaultValue) {
    assignDefault(defaultValue.getNodePort());
    return *this;
}

BVec& BVec::operator=(std::string_view literal) {
    assign(makeConstantNode(parseBVec(literal), ConnectionType::BITVEC));
    return *this;
}

void BVec::resize(size_t width) {
    TSVL_DESIGN_CHECK(!m_range.subset, "BVec::resize is not allowed for alias BVec's. use zext instead.");
    // Readers of the node's output know its old width. `assignWider` copes with them by a rewire
    // in between; here they are refused.
    if (!getNode()->getDirectlyDriven(0).empty())
        utils::throwDesignError(__FILE__, __LINE__, "m_node->getDirectlyDriven(0).empty()",
                                "BVec::resize is allowed for unused signals (final)");
    TSVL_DESIGN_CHECK(width > size(), "BVec::resize width decrease not allowed");
    TSVL_DESIGN_CHECK(width <= size() || m_expansionPolicy != Expansion::none,
                      "BVec::resize width increase only allowed when expansion policy is set");

    // Without a value there is nothing to widen, and reading the node would fix its type.
    if (getNode()->getDriver(0).node)
        getNode()->connectInput({makeWideningNode(readPort(), width), 0});
    else
        getNode()->setConnectionType({ConnectionType::BITVEC, width});
    m_range.width = width;
}

std::vector<std::reference_wrapper<Bit>> BVec::bitAliases() {
    std::vector<std::reference_wrapper<Bit>> aliases;
    for (size_t idx = 0; idx < validRange().width; ++idx)
        aliases.emplace_back(aliasBit(idx));
    return aliases;
}

SignalReadPort BVec::readPort() const {
    const hlim::NodePort driver = currentDriver();
    if (!m_range.subset)
        return SignalReadPort(driver, m_expansionPolicy);

    // The driver also changes when the parent or another view is assigned, so comparing it catches
    // writes that this view did not make. While it stays the same, repeated reads share one
    // extraction node.
    if (!m_readPort.node || m_readPort.node->getDriver(0) != driver)
        m_readPort = extractRange(driver);
    return SignalReadPort(m_readPort.get(), m_expansionPolicy);
}

SignalReadPort BVec::outPort() const {
    // This is the node's output and not its present driver, so it also reflects assignments that
    // follow later.
    const hlim::NodePort output{getNode(), 0};
    return SignalReadPort(m_range.subset ? extractRange(output) : output, m_expansionPolicy);
}

void BVec::assign(SignalReadPort value, bool ignoreConditions) {
    const size_t valueWidth = hlim::getOutputWidth(value);
    // The first value fixes both the width and the policy of the vector.
    if (!valid())
        initialize(valueWidth, value.expansionPolicy);

    const ConditionalScope* scope = governingScope(ignoreConditions);
    const bool incrementWidth = valueWidth > size();
    // A view has a fixed place among the other bits of its node, so it cannot grow.
    if (m_range.subset)
        TSVL_CHECK(!incrementWidth);
    if (incrementWidth)
        return assignWider(value, scope);

    hlim::NodePort driver = value.expand(getWidth(), ConnectionType::BITVEC);
    if (m_range.subset)
        driver = replaceRange(driver);
    // This comes after `replaceRange`, so that both sides of the selection are as wide as the
    // node, for a view as well.
    if (scope)
        driver = selectByCondition(*scope, currentDriver(), driver);
    getNode()->connectInput(driver);
}

void BVec::setName(std::string name) {
    if (!valid())
        utils::throwDesignError(__FILE__, __LINE__, "m_node != nullptr", "Can only set names to initialized BVecs!");
    ElementarySignal::setName(std::move(name));
}

SignalReadPort BVec::makeNaturalConstant(uint64_t value) {
    // 5 takes 3 bits, and 0 takes none at all: it becomes an empty vector that zero expansion
    // fills up.
    return makeIntegerConstant(value, std::bit_width(value), Expansion::zero);
}

SignalReadPort BVec::makeNegativeConstant(int64_t value, size_t typeWidth) {
    const auto bits = static_cast<uint64_t>(value);
    // By the rule below, -1 would come out as a single bit, since `~bits` is 0.
    if (value == -1)
        return makeIntegerConstant(bits, typeWidth, Expansion::zero);
    // For -5, `~bits` is 4 with 3 bits; one more for the sign gives the 4 bits 1011.
    return makeIntegerConstant(bits, std::bit_width(~bits) + 1, Expansion::sign);
}

void BVec::initialize(size_t width, Expansion policy) {
    createNode({ConnectionType::BITVEC, width});
    m_range.width = width;
    m_expansionPolicy = policy;
}

// Widens the node itself instead of replacing it, so that existing views stay attached.
void BVec::assignWider(hlim::NodePort value, const ConditionalScope* scope) {
    const size_t newWidth = hlim::getOutputWidth(value);
    // A bit can only be the wider one for a vector without bits, which must stay a vector all the same.
    value = SignalReadPort(value).expand(BitWidth(newWidth), ConnectionType::BITVEC);
    if (scope) {
        // Where the condition does not hold the old value remains, so it must reach the new width
        // by this vector's own policy. Without a condition it is dropped and needs none.
        TSVL_CHECK(m_expansionPolicy != Expansion::none);
        value = selectByCondition(*scope, {makeWideningNode(readPort(), newWidth), 0}, value);
    }

    // The node can only change its type while nothing reads it, and its readers go on seeing the bits they knew.
    hlim::Node_Signal* node = getNode();
    hlim::Node_Rewire* lowBits = nullptr;
    if (!node->getDirectlyDriven(0).empty()) {
        // Starts without an input: connected to the node now, it would itself be a reader while
        // the type changes.
        lowBits = makeRewireNode({hlim::NodePort{}});
        // `size()` is still the old width, as `m_range` is updated last. When 4 bits grow to 8,
        // the earlier readers go on with bits 0 to 3.
        lowBits->setExtract(0, size());
        node->moveConsumers(0, {lowBits, 0});
    }
    node->connectInput(value);
    if (lowBits)
        lowBits->connectInput(0, {node, 0});
    m_range.width = newWidth;
}

// The value is a parameter because `readPort` extracts from the present driver and `outPort` from
// the node's output.
hlim::NodePort BVec::extractRange(hlim::NodePort wholeValue) const {
    hlim::RewireOperation recipe;
    forEachRun(m_range, [&](size_t nodeOffset, size_t, size_t width) { recipe.addInput(0, nodeOffset, width); });

    hlim::Node_Rewire* extraction = makeRewireNode({wholeValue});
    extraction->setOp(std::move(recipe));
    return {extraction, 0};
}

hlim::NodePort BVec::replaceRange(hlim::NodePort value) const {
    const Range& range = m_range;
    const size_t width = getNode()->getOutputConnectionType(0).width;
    TSVL_CHECK(range.bitOffset(range.width - 1) < width);

    hlim::RewireOperation recipe;
    size_t done = 0;
    // Builds the result from the lowest bit up: the gap before a run from the old value, input 0,
    // then the run from the new one, input 1. For 3 bits at offset 2 of 8, that is old 0 to 1, new
    // 0 to 2 and, after the loop, old 5 to 7. Runs must come in rising order, or `nodeOffset -
    // done` would wrap.
    forEachRun(range, [&](size_t nodeOffset, size_t viewOffset, size_t runWidth) {
        recipe.addInput(0, done, nodeOffset - done).addInput(1, viewOffset, runWidth);
        done = nodeOffset + runWidth;
    });
    recipe.addInput(0, done, width - done);

    hlim::Node_Rewire* replacement = makeRewireNode({currentDriver(), value});
    replacement->setOp(std::move(recipe));
    return {replacement, 0};
}

const BVec::Range& BVec::validRange() const {
    (void)getNode();
    return m_range;
}

Bit& BVec::aliasBit(size_t idx) const {
    const size_t width = validRange().width;
    TSVL_DESIGN_CHECK(idx < width,
                      "There is no bit " + std::to_string(idx) + " in " + std::to_string(width) + " bits.");
    return aliasNodeBit(m_range.bitOffset(idx));
}

Bit& BVec::aliasMsb() const {
    // A whole vector stores the marker, which `Bit::offsetWithin` limits to the top bit of the
    // width at each use. The bits of a view are fixed, so its top offset is settled here.
    return aliasNodeBit(m_range.subset ? m_range.bitOffset(size() - 1) : Bit::MSB_OFFSET);
}

Bit& BVec::aliasNodeBit(size_t offset) const {
    // Elements of a std::map stay where they are when others are added, so references handed out
    // earlier remain valid.
    return m_bitAliases.try_emplace(offset, getNode(), offset, getInitialId()).first->second;
}

BVec& BVec::findOrCreateAlias(const Range& range) const {
    // If the view's constructor throws, the empty entry stays behind, which is why the pointer is
    // tested and not the presence of the key.
    std::unique_ptr<BVec>& alias = m_rangeAliases[range];
    if (!alias)
        alias = std::make_unique<BVec>(getNode(), range, m_expansionPolicy, getInitialId());
    return *alias;
}

BVec ext(const ElementarySignal& signal, BitWidth increment, Expansion policy) {
    // The given policy replaces the signal's own for this value; the signal keeps its policy.
    return widen(SignalReadPort(signal.readPort(), policy), increment);
}

BVec ext(const ElementarySignal& signal, BitWidth increment) {
    return widen(signal.readPort(), increment);
}

BVec zext(const ElementarySignal& signal, BitWidth increment) {
    return ext(signal, increment, Expansion::zero);
}

} // namespace tsvl
