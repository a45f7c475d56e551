/*
 * Turns a tree of shapes and a list of connections into one inline SVG. Rendering first settles
 * the layout: shapes are sized and positioned, constraints push some of them, and the two steps
 * alternate until a pass moves nothing. Writing has to come after that, because the routes of the
 * lines start and end at absolute positions that the layout computes. A route is found afresh from
 * its two endpoints and knows nothing of other lines or of shapes in its way.
 */
#include "tsvl/reporting/diagram/Canvas.h"

#include "tsvl/reporting/Html.h"
#include "tsvl/reporting/diagram/DiagramTemplates.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace tsvl::reporting {

namespace {

/// The way of a connection, and the horizontal segment of it that carries the labels.
struct Route {
    std::vector<Point> points;
    Point labelFrom;
    // Its y is that of labelFrom. It may lie to the left of labelFrom, so code that needs the left
    // end has to take the smaller x.
    float labelToX;
};

Route findRoute(const Canvas::Endpoint& from, const Canvas::Endpoint& to) {
    const Point start = from.shape->getAnchor(from.side, from.fraction);
    const Point end = to.shape->getAnchor(to.side, to.fraction);
    const bool leavesHorizontally = from.side % 2 == 0;

    // RIGHT and LEFT are even, TOP and BOTTOM odd, so an odd difference means perpendicular sides,
    // for which one corner is enough. The labels go on whichever of the two segments is
    // horizontal.
    if ((from.side - to.side) % 2 != 0) {
        const Point corner = leavesHorizontally ? Point{end.x, start.y} : Point{start.x, end.y};
        return {{start, corner, end}, {start.x, corner.y}, end.x};
    }

    // Keeps apart the middle segments of lines that share a side.
    const float offset = (boost::rational_cast<float>(from.fraction) - boost::rational_cast<float>(to.fraction)) * 20;
    // The vertical middle segment sits two thirds of the way to the end: from x 0 to 90 it is at
    // 60 before the offset. Fractions 1/4 and 3/4 give an offset of -10 or, with the sign flipped,
    // 10.
    if (leavesHorizontally) {
        const float x = (start.x + 2 * end.x) / 3 + ((from.side == RIGHT) == (start.y > end.y) ? -offset : offset);
        return {{start, {x, start.y}, {x, end.y}, end}, start, x};
    }
    const float y = (start.y + end.y) / 2 + ((from.side == TOP) == (start.x > end.x) ? -offset : offset);
    return {{start, {start.x, y}, {end.x, y}, end}, {start.x, y}, end.x};
}

void writeName(std::ostream& stream, const Route& route, std::string_view name) {
    writeTemplate(
        stream, R"(
            <text text-anchor="middle" x="${x}" y="${y}" class="bd_connection_name">${name}</text>
            )",
        {{"x", (route.labelFrom.x + route.labelToX) / 2}, {"y", route.labelFrom.y - 2}, {"name", escapeHtml(name)}});
}

void writeWidth(std::ostream& stream, const Route& route, std::string_view width) {
    const auto [fromX, y] = route.labelFrom;
    // The slash stands 9 units from the segment's left end, or at its right end if it is shorter.
    // From 100 to 40 it is at 49.
    const float x = std::min(fromX, route.labelToX) + std::min(std::abs(route.labelToX - fromX), 9.0f);
    writeTemplate(stream, R"(
            <line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" class="bd_connection_width_line"/>
            <text x="${textX}" y="${textY}" class="bd_connection_width">${width}</text>
            )",
                  {{"x1", x - 2},
                   {"y1", y - 4},
                   {"x2", x + 2},
                   {"y2", y + 4},
                   {"textX", x + 5},
                   {"textY", y + 8},
                   {"width", escapeHtml(width)}});
}

} // namespace

void Canvas::Connection::writeSvg(std::ostream& stream) const {
    const Route route = findRoute(from, to);
    const auto labels = name + (name.empty() || width.empty() ? "" : "\n") + width;
    // Used twice below, so that hovering over the line or over its labels shows the same text.
    const auto title = svgTitle(tooltip.empty() ? labels : tooltip);

    stream << "\n            <path d=\"";
    for (const Point& point : route.points)
        writeTemplate(stream, &point == &route.points.front() ? "M ${x} ${y}" : " L ${x} ${y}",
                      {{"x", point.x}, {"y", point.y}});
    stream << "\" class=\"" << cssClass << "\">\n        " << title << "</path>\n";

    if (labels.empty())
        return;
    stream << "<g>\n";
    if (!name.empty())
        writeName(stream, route, name);
    if (!width.empty())
        writeWidth(stream, route, width);
    stream << title << "</g>\n";
}

Canvas::Connection& Canvas::connect(const Shape& from, Side fromSide, const Shape& to, Side toSide) {
    // A std::list never relocates its elements, which keeps references returned earlier valid. The
    // shapes are held by address and must outlive rendering.
    return m_connections.emplace_back(Connection{{&from, fromSide}, {&to, toSide}});
}

void Canvas::render(std::ostream& stream) {
    layout();
    writeSvg(stream);
}

void Canvas::layout() {
    fitShapes();
    size_t iters = 1;
    while (applyConstraints()) {
        // The count starts at 1, so the 999th pass that still moves something fails.
        TSVL_CHECK(++iters < 1000,
                   "Tried really hard, but there seems to be a cyclic constraint that can't be satisfied!");
        fitShapes();
    }
}

void Canvas::fitShapes() {
    // The qualified call is essential: a plain layout() would reach Canvas::layout and recurse
    // without end. Absolute positions come second, as they add up the offsets that this call may
    // raise.
    Shape::layout();
    computeAbsolutePositions();
}

bool Canvas::applyConstraints() {
    bool moved = false;
    for (const auto& constraint : m_constraints)
        moved |= constraint->apply();
    return moved;
}

void Canvas::writeSvg(std::ostream& stream) const {
    const auto writeConnections = [&] {
        for (const auto& connection : m_connections)
            connection.writeSvg(stream);
    };
    // SVG paints in document order, and the template puts the connections after the shapes, so
    // lines lie on top.
    writeTemplate(stream, templates::DIAGRAM,
                  {{"width", m_size.x},
                   {"height", m_size.y},
                   {"shapes", [&] { writeChildrenSvg(stream); }},
                   {"connections", writeConnections}});
}

} // namespace tsvl::reporting
