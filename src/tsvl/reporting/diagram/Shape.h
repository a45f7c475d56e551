#pragma once

#include "tsvl/reporting/diagram/Point.h"

#include <boost/rational.hpp>

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace tsvl::reporting {

class Block;
class Canvas;
class Pin;

/// Counter-clockwise; the index into margins and padding.
enum Side : int { RIGHT, TOP, LEFT, BOTTOM };

/// A position along a side, running counter-clockwise around the shape.
using Fraction = boost::rational<unsigned>;

/// A box in a block diagram. It grows to enclose its children and is pushed, only ever right or down, by the layout
/// constraints of its canvas. Whoever builds the diagram sets its members directly.
class Shape {
public:
    explicit Shape(Canvas* canvas) : m_canvas(canvas) {}
    virtual ~Shape() = default;
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    void addChild(std::unique_ptr<Shape> child);
    /// A new child on the same canvas.
    template<class Kind, class... Args>
    Kind& add(Args... args) {
        auto child = std::make_unique<Kind>(m_canvas, args...);
        Kind& created = *child;
        addChild(std::move(child));
        return created;
    }
    Block& addBlock();
    Pin& addPin();

    /// Plain text.
    Shape& setTooltip(std::string text);
    /// Only ever raises the minimum size.
    virtual void setMinSize(float width, float height);

    /// These move this shape, or the ancestor of it that lies beside `other`'s. Distances are between the margins.
    void placeRightOf(Shape& other, float distance);
    void placeBelow(Shape& other, float distance);
    void alignCenterX(Shape& other);
    void alignCenterY(Shape& other);
    /// These move `other`.
    void placeLeftOf(Shape& other, float distance) { other.placeRightOf(*this, distance); }
    void placeAbove(Shape& other, float distance) { other.placeBelow(*this, distance); }

    /// The nearest proper ancestor of both, or null.
    [[nodiscard]] static Shape* findCommonAncestor(const Shape& a, const Shape& b);

    virtual void layout();
    void computeAbsolutePositions();
    [[nodiscard]] virtual Point getAnchor(Side side, Fraction fraction) const;

    virtual void writeSvg(std::ostream& stream) const = 0;
    virtual void writeChildrenSvg(std::ostream& stream) const;

    Canvas* m_canvas;
    Point m_absolutePosition;
    Point m_offset; ///< From the parent's top left corner.
    Point m_size{1, 1};
    Point m_minSize{1, 1};
    std::array<float, 4> m_margin{};
    std::array<float, 4> m_padding{};
    Shape* m_parent = nullptr;
    std::vector<std::unique_ptr<Shape>> m_children;
    std::string m_tooltip;
};

/// The SVG element that shows plain `text` on hovering; nothing for an empty text.
[[nodiscard]] std::string svgTitle(std::string_view text);

} // namespace tsvl::reporting
