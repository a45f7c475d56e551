#pragma once

#include "tsvl/reporting/diagram/LayoutConstraint.h"
#include "tsvl/reporting/diagram/Shapes.h"

#include <list>

namespace tsvl::reporting {

/// The root of a block diagram: owns its shapes, their constraints and the lines between them.
class Canvas : public Shape {
public:
    struct Endpoint {
        const Shape* shape;
        Side side;
        Fraction fraction{1, 2};
    };

    /// A line of horizontal and vertical segments. Its texts are plain text.
    struct Connection {
        Endpoint from;
        Endpoint to;
        std::string name{};
        std::string cssClass = "bd_connection";
        std::string width{};   ///< Written beside a short slash across the line.
        std::string tooltip{}; ///< If empty, name and width serve.

        void writeSvg(std::ostream& stream) const;
    };

    Canvas() : Shape(this) { m_padding.fill(3); }

    /// The record stays valid, and may be changed until the canvas is rendered.
    Connection& connect(const Shape& from, Side fromSide, const Shape& to, Side toSide);

    /// Lays the diagram out and writes it as an inline SVG element.
    void render(std::ostream& stream);

    /// Applies the constraints until none moves a shape. Cyclic ones are an internal error.
    void layout() override;
    void writeSvg(std::ostream& stream) const override;

    std::vector<std::unique_ptr<LayoutConstraint>> m_constraints;
    std::list<Connection> m_connections;

private:
    void fitShapes();
    bool applyConstraints();
};

} // namespace tsvl::reporting
