/*
 * Implements the tree of boxes: ownership, sizing, positions, anchors and the registration of
 * constraints. Sizes are worked out from the leaves upwards, absolute positions from the root
 * downwards, so the second step needs the first to be finished. Constraints are not applied here
 * but handed to the canvas, which raises offsets between layouts; the layout keeps those raised
 * offsets.
 */
#include "tsvl/reporting/diagram/Shape.h"

#include "tsvl/reporting/Html.h"
#include "tsvl/reporting/diagram/Canvas.h"

#include <algorithm>

namespace tsvl::reporting {

void Shape::addChild(std::unique_ptr<Shape> child) {
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

Block& Shape::addBlock() {
    return add<Block>();
}

Pin& Shape::addPin() {
    return add<Pin>();
}

Shape& Shape::setTooltip(std::string text) {
    m_tooltip = std::move(text);
    return *this;
}

void Shape::setMinSize(float width, float height) {
    // Takes the larger value per axis: 30 by 10 on a minimum of 20 by 20 gives 30 by 20.
    m_minSize = {std::max(width, m_minSize.x), std::max(height, m_minSize.y)};
}

void Shape::placeRightOf(Shape& other, float distance) {
    m_canvas->m_constraints.push_back(std::make_unique<DistanceConstraint>(other, *this, RIGHT, distance));
}

void Shape::placeBelow(Shape& other, float distance) {
    m_canvas->m_constraints.push_back(std::make_unique<DistanceConstraint>(other, *this, BOTTOM, distance));
}

void Shape::alignCenterX(Shape& other) {
    m_canvas->m_constraints.push_back(
        std::make_unique<AnchoringConstraint>(*this, Fraction(1, 2), other, Fraction(1, 2), RIGHT));
}

void Shape::alignCenterY(Shape& other) {
    m_canvas->m_constraints.push_back(
        std::make_unique<AnchoringConstraint>(*this, Fraction(1, 2), other, Fraction(1, 2), TOP));
}

Shape* Shape::findCommonAncestor(const Shape& a, const Shape& b) {
    // Both searches start at the parents, so neither shape itself is ever the result, even if one
    // contains the other. Walking outwards from b makes the first match the nearest one.
    for (Shape* candidate = b.m_parent; candidate; candidate = candidate->m_parent)
        for (const Shape* ancestor = a.m_parent; ancestor; ancestor = ancestor->m_parent)
            if (ancestor == candidate)
                return candidate;
    return nullptr;
}

void Shape::layout() {
    // The size is rebuilt from the minimum each time, while child offsets persist and only grow.
    m_size = m_minSize;
    for (const auto& child : m_children) {
        child->layout();
        Point& offset = child->m_offset;
        // A child keeps an offset that a constraint has pushed further. With a padding and a
        // margin of 10 an unpushed child sits at 20; if it is 40 wide, the parent becomes at least
        // 20 + 10 + 40 + 10 = 80 wide.
        offset.x = std::max(offset.x, m_padding[LEFT] + child->m_margin[LEFT]);
        offset.y = std::max(offset.y, m_padding[TOP] + child->m_margin[TOP]);
        m_size.x = std::max(m_size.x, offset.x + m_padding[RIGHT] + child->m_size.x + child->m_margin[RIGHT]);
        m_size.y = std::max(m_size.y, offset.y + m_padding[BOTTOM] + child->m_size.y + child->m_margin[BOTTOM]);
    }
}

void Shape::computeAbsolutePositions() {
    // The parent's position must be current already, so a refresh of the whole diagram starts at
    // the root.
    const Point origin = m_parent ? m_parent->m_absolutePosition : Point{};
    m_absolutePosition = {m_offset.x + origin.x, m_offset.y + origin.y};
    for (const auto& child : m_children)
        child->computeAbsolutePositions();
}

Point Shape::getAnchor(Side side, Fraction fraction) const {
    // The fraction runs upwards on the right, leftwards on top, downwards on the left and
    // rightwards at the bottom. For a box 100 wide at x 0, 1/4 is x 75 on TOP but x 25 on BOTTOM.
    const auto f = boost::rational_cast<float>(fraction);
    const auto [x, y] = m_absolutePosition;
    const auto [w, h] = m_size;
    switch (side) {
    case RIGHT: return {x + w, y + (1 - f) * h};
    case TOP: return {x + (1 - f) * w, y};
    case LEFT: return {x, y + f * h};
    case BOTTOM: return {x + f * w, y + h};
    }
    return {};
}

void Shape::writeChildrenSvg(std::ostream& stream) const {
    for (const auto& child : m_children)
        child->writeSvg(stream);
}

std::string svgTitle(std::string_view text) {
    return text.empty() ? "" : "<title>" + escapeHtml(text) + "</title>\n";
}

} // namespace tsvl::reporting
