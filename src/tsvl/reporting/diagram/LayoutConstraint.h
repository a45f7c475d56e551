#pragma once

#include "tsvl/reporting/diagram/Shape.h"

namespace tsvl::reporting {

/// A rule between two shapes. It only pushes right or down, and what it pushes is the shape's outermost container below
/// the ancestor that the two have in common.
class LayoutConstraint {
public:
    virtual ~LayoutConstraint() = default;

    /// Enforces the rule once; true if that moved a shape.
    virtual bool apply() = 0;
};

/// Keeps `b` at least `distance` beyond the side `direction` of `a`.
class DistanceConstraint : public LayoutConstraint {
public:
    DistanceConstraint(Shape& a, Shape& b, Side direction, float distance);

    bool apply() override;

private:
    Shape* m_a;
    Shape* m_b;
    const Shape* m_ancestor;
    Side m_direction;
    float m_distance;
};

/// Moves `a` until the two anchors line up: in x for the sides RIGHT and LEFT, else in y. It never moves `a` back.
class AnchoringConstraint : public LayoutConstraint {
public:
    AnchoringConstraint(Shape& a, Fraction fractionOfA, const Shape& b, Fraction fractionOfB, Side side);

    bool apply() override;

private:
    Shape& m_a;
    Fraction m_fractionOfA;
    const Shape& m_b;
    Fraction m_fractionOfB;
    float Point::*m_axis;
    const Shape* m_ancestor;
};

} // namespace tsvl::reporting
