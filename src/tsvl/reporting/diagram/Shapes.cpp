/*
 * Draws the concrete shapes as SVG from the absolute positions and sizes that the layout has left
 * in them, so writing needs a finished layout. Coordinates are absolute throughout, and nested
 * shapes therefore need no SVG transforms. A shape that draws children writes them after its own
 * outline, which puts them on top. Constructors set the default class, minimum size and spacing,
 * all of which the builder may change before rendering.
 */
#include "tsvl/reporting/diagram/Shapes.h"

#include "tsvl/reporting/Html.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

namespace tsvl::reporting {

namespace {

/// The rectangle of a shape, up to where its tag closes.
void openRect(std::ostream& stream, const Shape& shape, std::string_view cssClass) {
    // The tag stays open after the class attribute: the caller ends it with > to nest a title, or
    // with /> to close it.
    writeTemplate(stream, R"(
    <rect x="${x}" y="${y}" width="${w}" height="${h}"
          class="${class}")",
                  {{"x", shape.m_absolutePosition.x},
                   {"y", shape.m_absolutePosition.y},
                   {"w", shape.m_size.x},
                   {"h", shape.m_size.y},
                   {"class", cssClass}});
}

void writeCenteredName(std::ostream& stream, const Shape& shape, std::string_view name) {
    writeTemplate(
        stream,
        R"(<text dominant-baseline="middle" text-anchor="middle" x="${x}" y="${y}" class="bd_title">${name}</text>)",
        {{"x", shape.m_absolutePosition.x + shape.m_size.x / 2},
         {"y", shape.m_absolutePosition.y + shape.m_size.y / 2},
         {"name", escapeHtml(name)}});
}

} // namespace

void Group::writeSvg(std::ostream& stream) const {
    openRect(stream, *this, m_cssClass);
    stream << ">\n    " << svgTitle(m_tooltip) << "</rect>\n";
    writeChildrenSvg(stream);
}

Block::Block(Canvas* canvas) : NamedShapeBase(canvas, "bd_operation") {
    m_margin.fill(10);
    m_padding.fill(10);
}

void Block::setName(std::string name) {
    NamedShapeBase::setName(std::move(name));
    // Makes room for the title bar, whose rule is drawn 20 below the top edge, leaving 5 above the
    // first child's margin. This replaces any top padding set before the name.
    m_padding[TOP] = 25;
}

void Block::writeSvg(std::ostream& stream) const {
    stream << "\n    <g>";
    openRect(stream, *this, m_cssClass);
    stream << "/>\n    \n        ";
    // Without children the layout does not add the padding, so the box has just its minimum size
    // and the name is centred in it.
    if (m_children.empty()) {
        writeCenteredName(stream, *this, m_name);
    } else {
        const auto [x, y] = m_absolutePosition;
        writeTemplate(stream, R"(<text x="${textX}" y="${textY}" class="bd_title">${name}</text>
        <line x1="${left}" y1="${ruleY}" x2="${right}" y2="${ruleY}"
            class="${class}"/>)",
                      {{"textX", x + 5},
                       {"textY", y + 16},
                       {"name", escapeHtml(m_name)},
                       {"left", x},
                       {"right", x + m_size.x},
                       {"ruleY", y + 20},
                       {"class", m_cssClass}});
    }
    // The group closes before the children are written, so this tooltip covers the outline and the
    // name but not the children.
    stream << "\n        " << svgTitle(m_tooltip) << "</g>";
    writeChildrenSvg(stream);
}

Register::Register(Canvas* canvas) : NamedShapeBase(canvas, "bd_operation") {
    // Naming raises the width later: a name of 5 characters asks for 50 by 20, which gives 50 by
    // 30.
    m_minSize = {1, 30};
}

void Register::writeSvg(std::ostream& stream) const {
    const auto [x, y] = m_absolutePosition;
    // The triangle shrinks with a low or narrow box. At a height of 30 half its base is 3 and its
    // tip lies 25 below the top, so it spans 22 to 28 and leaves 2 units underneath. At a height
    // of 8 half the base is 2 and the depth 3, if the width allows.
    const float halfBase = std::min(m_size.y / 4, 3.0f);
    const float depth = std::min(1.5f * halfBase, m_size.x);
    const float tipY = y + m_size.y - halfBase - 2;

    stream << "\n    <g>";
    openRect(stream, *this, m_cssClass);
    writeTemplate(stream, R"(/>
    <path d="M ${x} ${top} L ${tipX} ${tipY} L ${x} ${bottom}" class="${class}"/>
    )",
                  {{"x", x},
                   {"top", tipY - halfBase},
                   {"tipX", x + depth},
                   {"tipY", tipY},
                   {"bottom", tipY + halfBase},
                   {"class", m_cssClass}});
    writeCenteredName(stream, *this, m_name);
    stream << "\n    " << svgTitle(m_tooltip) << "</g>\n";
}

Multiplexer::Multiplexer(Canvas* canvas, Side orientation)
    : StyledShapeBase(canvas, "bd_operation"), m_orientation(orientation) {
    m_minSize = {20, 20};
    m_margin.fill(10);
}

void Multiplexer::writeSvg(std::ostream& stream) const {
    const auto [left, top] = m_absolutePosition;
    const float right = left + m_size.x;
    const float bottom = top + m_size.y;
    // Only the side that m_orientation names is shortened, by a fifth of its length at both ends.
    // TOP and BOTTOM are odd and measured by width, the others by height. With RIGHT and 20 by 20,
    // the right edge runs from 4 to 16 while the left one keeps its full height.
    const auto inset = [&](Side side) {
        return side == m_orientation ? 0.2f * (side % 2 ? m_size.x : m_size.y) : 0.0f;
    };

    // The corners go clockwise from the top left.
    writeTemplate(stream, R"(
    <polygon points="${x1} ${y1} ${x2} ${y2} ${x3} ${y3} ${x4} ${y4}" class="${class}">
    ${title}</polygon>
)",
                  {{"x1", left + inset(TOP)},
                   {"y1", top + inset(LEFT)},
                   {"x2", right - inset(TOP)},
                   {"y2", top + inset(RIGHT)},
                   {"x3", right - inset(BOTTOM)},
                   {"y3", bottom - inset(RIGHT)},
                   {"x4", left + inset(BOTTOM)},
                   {"y4", bottom - inset(LEFT)},
                   {"class", m_cssClass},
                   {"title", svgTitle(m_tooltip)}});
    writeChildrenSvg(stream);
}

Pin::Pin(Canvas* canvas) : StyledShapeBase(canvas, "bd_pin") {
    m_minSize = {20, 20};
}

void Pin::setMinSize(float width, float height) {
    // Keeps the box square, since the drawing and the anchors take the radius from the width
    // alone. Asking for 30 by 10 on the default of 20 gives 30 by 30.
    m_minSize.x = m_minSize.y = std::max({width, height, m_minSize.x});
}

Point Pin::getAnchor(Side side, Fraction fraction) const {
    const float radius = m_size.x / 2;
    // Each side covers the quarter circle centred on its direction. RIGHT with 1/2 is 0 degrees;
    // TOP runs from 45 degrees at 0 through 90 at 1/2 to 135 at 1. The sine is subtracted because
    // y grows downwards.
    const float angle = (float(side) + boost::rational_cast<float>(fraction) - 0.5f) * std::numbers::pi_v<float> * 0.5f;
    return {m_absolutePosition.x + radius + radius * std::cos(angle),
            m_absolutePosition.y + radius - radius * std::sin(angle)};
}

void Pin::writeSvg(std::ostream& stream) const {
    const float radius = m_size.x / 2;
    writeTemplate(stream, R"(
    <circle cx="${x}" cy="${y}" r="${radius}" class="${class}">
    ${title}</circle>
)",
                  {{"x", m_absolutePosition.x + radius},
                   {"y", m_absolutePosition.y + radius},
                   {"radius", radius},
                   {"class", m_cssClass},
                   {"title", svgTitle(m_tooltip)}});
}

} // namespace tsvl::reporting
