/*
 * Enforces spacing and alignment between two shapes by adding to the offset of one of them or of a
 * container around it. A constraint measures how much is missing along one axis, adds exactly that
 * and reports whether it did, which tells the canvas to lay out again. Both kinds find the common
 * ancestor once, at construction, so the shapes must already be in their final place in the tree.
 */
#include "tsvl/reporting/diagram/LayoutConstraint.h"

#include "tsvl/utils/Exceptions.h"

namespace tsvl::reporting {

namespace {

using Axis = float Point::*;

Axis axisAcross(Side side) {
    return side % 2 == 0 ? &Point::x : &Point::y;
}

Shape& topContainer(Shape& shape, const Shape* ancestor) {
    Shape* container = &shape;
    // With a null ancestor the climb ends at the root.
    while (container->m_parent && container->m_parent != ancestor)
        container = container->m_parent;
    return *container;
}

/// From offsets, so that it sees what earlier constraints of the same pass have moved.
float positionWithin(const Shape* shape, const Shape* ancestor, Axis axis) {
    float position = 0;
    // The ancestor must be on the shape's parent chain or null; null sums up to the root.
    for (; shape != ancestor; shape = shape->m_parent)
        position += shape->m_offset.*axis;
    return position;
}

} // namespace

DistanceConstraint::DistanceConstraint(Shape& a, Shape& b, Side direction, float distance)
    : m_a(&a), m_b(&b), m_ancestor(Shape::findCommonAncestor(a, b)), m_direction(direction), m_distance(distance) {
    // Being left of or above something is the mirrored rule with the shapes exchanged, so apply()
    // needs just two directions.
    if (direction == TOP || direction == LEFT) {
        std::swap(m_a, m_b);
        m_direction = direction == TOP ? BOTTOM : RIGHT;
    }
}

bool DistanceConstraint::apply() {
    if (m_direction != RIGHT && m_direction != BOTTOM)
        TSVL_FAIL("Invalid direction!");

    const Axis axis = axisAcross(m_direction);
    const float endOfA = positionWithin(m_a, m_ancestor, axis) + m_a->m_size.*axis + m_a->m_margin[m_direction];
    const float startOfB = positionWithin(m_b, m_ancestor, axis) - m_b->m_margin[m_direction == RIGHT ? LEFT : TOP];
    const float gap = startOfB - endOfA;
    // If A starts at 10, is 40 wide and has a margin of 10, it ends at 60. If B starts at 65 with
    // the same margin, its edge is 55 and the gap -5. A distance of 20 then pushes B by 25.
    if (gap >= m_distance)
        return false;
    topContainer(*m_b, m_ancestor).m_offset.*axis += m_distance - gap;
    return true;
}

AnchoringConstraint::AnchoringConstraint(Shape& a, Fraction fractionOfA, const Shape& b, Fraction fractionOfB,
                                         Side side)
    : m_a(a), m_fractionOfA(fractionOfA), m_b(b), m_fractionOfB(fractionOfB), m_axis(axisAcross(side)),
      m_ancestor(a.m_parent == &b ? &b : Shape::findCommonAncestor(a, b)) {}

bool AnchoringConstraint::apply() {
    const auto anchorOf = [&](const Shape& shape, Fraction fraction) {
        // Absolute positions are refreshed between passes, so a push made earlier in the same pass
        // shows up only in the next one.
        return boost::rational_cast<float>(fraction) * shape.m_size.*m_axis + shape.m_absolutePosition.*m_axis;
    };
    const float shortfall = anchorOf(m_b, m_fractionOfB) - anchorOf(m_a, m_fractionOfA);
    if (shortfall < 1e-8f)
        return false;
    topContainer(m_a, m_ancestor).m_offset.*m_axis += shortfall;
    return true;
}

} // namespace tsvl::reporting
