/*
 * Checks the layout of shapes and the SVG drawn from it. Random trees of nested blocks are laid
 * out and then walked to see that children stay inside their parents and siblings stay apart.
 * Small fixed canvases are rendered and searched for exact coordinates; their padding is zero, so
 * that shapes start at the origin and the numbers can be worked out by hand.
 */
#include "tsvl/reporting/diagram/Canvas.h"

#include "support/Errors.h"
#include "tsvl/utils/Exceptions.h"

#include <gmock/gmock.h>

#include <random>

namespace tsvl::reporting {
namespace {

using testing::HasSubstr;

std::string render(Canvas& canvas) {
    std::ostringstream svg;
    canvas.render(svg);
    return svg.str();
}

/// A chain of blocks, each right of or below the last leaf of the one before, so that containers are what moves.
Shape& addRandomBlocks(Shape& parent, std::mt19937& random, unsigned depth) {
    Shape* previous = nullptr;
    Shape* leaf = &parent;
    // One direction per parent. Plain remainders of mt19937 give the same tree for a seed on every
    // standard library, which the standard distributions do not promise.
    const bool inARow = random() % 2;
    for (unsigned count = depth > 0 ? 1 + random() % 3 : 0; count > 0; --count) {
        auto& block = parent.addBlock().name(std::string(random() % 12, 'n'));
        leaf = &addRandomBlocks(block, random, depth - 1);
        if (previous) {
            inARow ? block.placeRightOf(*previous, 5) : previous->placeAbove(block, 5);
            // The last leaf inside the new block, not the block itself, is centred on the previous
            // block, so the layout has to move the containers around it.
            inARow ? leaf->alignCenterY(*previous) : leaf->alignCenterX(*previous);
        }
        previous = &block;
    }
    return *leaf;
}

void expectNestedAndApart(const Shape& parent) {
    const auto end = [](const Shape& shape, float Point::*axis) {
        return shape.m_absolutePosition.*axis + shape.m_size.*axis;
    };
    for (size_t index = 0; index < parent.m_children.size(); ++index) {
        const Shape& child = *parent.m_children[index];
        for (const auto axis : {&Point::x, &Point::y}) {
            EXPECT_GT(child.m_absolutePosition.*axis, parent.m_absolutePosition.*axis);
            EXPECT_LT(end(child, axis), end(parent, axis));
        }
        for (size_t earlier = 0; earlier < index; ++earlier) {
            const Shape& sibling = *parent.m_children[earlier];
            // This relies on later siblings lying to the right of or below earlier ones; the
            // reverse order would fail here.
            EXPECT_TRUE(end(sibling, &Point::x) < child.m_absolutePosition.x ||
                        end(sibling, &Point::y) < child.m_absolutePosition.y);
        }
        expectNestedAndApart(child);
    }
}

TEST(Canvas, KeepsChildrenInsideParentsAndSiblingsApart) {
    for (unsigned seed = 0; seed < 30; ++seed) {
        std::mt19937 random(seed);
        Canvas canvas;
        addRandomBlocks(canvas, random, 3);
        canvas.layout();
        expectNestedAndApart(canvas);
    }
}

TEST(Canvas, RefusesCyclicConstraints) {
    Canvas canvas;
    auto& a = canvas.addBlock();
    auto& b = canvas.addBlock();
    a.placeRightOf(b, 1);
    // No positions satisfy both constraints, so the layout gives up at its limit of 1000 rounds.
    a.placeLeftOf(b, 1);
    EXPECT_ERROR(utils::InternalError, "++iters < 1000 Hint: Tried really hard", canvas.layout());
}

TEST(Canvas, DrawsShapesAndEscapesTheirTexts) {
    Canvas canvas;
    canvas.m_padding.fill(0);
    auto& mux = canvas.add<Multiplexer>(RIGHT);
    mux.m_margin.fill(0);
    mux.setMinSize(20, 40);
    // The multiplexer's 20 and the gap of 10 put the left edge at x 30; the title is centred at
    // 45, so the register is 30 wide.
    canvas.add<Register>().name("<r>").placeRightOf(mux, 10);
    // The larger side decides: 30 by 10 becomes a circle of radius 15.
    canvas.addPin().setTooltip("a&b").setMinSize(30, 10);
    canvas.add<Group>().addBlock().name("outer").addBlock();

    const auto svg = render(canvas);
    EXPECT_THAT(svg, HasSubstr(R"(<polygon points="0 0 20 8 20 32 0 40")"));
    EXPECT_THAT(svg, HasSubstr(R"(<path d="M 30 22 L 34.5 25 L 30 28")"));
    EXPECT_THAT(svg, HasSubstr(R"(x="45" y="15" class="bd_title">&lt;r&gt;</text>)"));
    EXPECT_THAT(svg, HasSubstr(R"(<circle cx="15" cy="15" r="15" class="bd_pin">
    <title>a&amp;b</title>)"));
    EXPECT_THAT(svg, HasSubstr(R"(<text x="15" y="26" class="bd_title">outer</text>)"));
}

// Opposite sides need two bends and adjacent sides one. The fraction moves the middle piece, from
// x 60 at 1/2 to x 65 at 3/4. The name stands 2 units above the middle of a horizontal piece: 0 to
// 65 gives 32.5.
TEST(Canvas, RoutesAndLabelsConnections) {
    const struct {
        Side from, to;
        Fraction fromFraction;
        std::string path;
        std::string label;
    } cases[] = {
        {RIGHT, LEFT, {1, 2}, "M 0 0 L 60 0 L 60 30 L 90 30", R"(x="30" y="-2")"},
        {RIGHT, LEFT, {3, 4}, "M 0 0 L 65 0 L 65 30 L 90 30", R"(x="32.5" y="-2")"},
        {BOTTOM, TOP, {3, 4}, "M 0 0 L 0 10 L 90 10 L 90 30", R"(x="45" y="8")"},
        {RIGHT, TOP, {1, 2}, "M 0 0 L 90 0 L 90 30", R"(x="45" y="-2")"},
        {BOTTOM, LEFT, {1, 2}, "M 0 0 L 0 30 L 90 30", R"(x="45" y="28")"},
    };
    for (const auto& [from, to, fromFraction, path, label] : cases) {
        Canvas canvas;
        canvas.m_padding.fill(0);
        auto& start = canvas.add<ConnectionRouting>();
        auto& end = canvas.add<ConnectionRouting>();
        end.m_offset = {90, 30};
        auto& connection = canvas.connect(start, from, end, to);
        connection.from.fraction = fromFraction;
        connection.name = "a<b";
        connection.width = "8";

        const auto svg = render(canvas);
        EXPECT_THAT(svg, HasSubstr(path + "\" class=\"bd_connection\">\n        <title>a&lt;b\n8</title>"));
        EXPECT_THAT(svg, HasSubstr(label + R"( class="bd_connection_name">a&lt;b<)"));
        // This is a second text beside the name, whose x is at least 30.
        EXPECT_THAT(svg, HasSubstr(R"(<text x="14" y=)"));
    }
}

} // namespace
} // namespace tsvl::reporting
