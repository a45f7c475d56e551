/*
 * Holds the SVG skeleton into which a canvas writes its size, its shapes and its connections. The
 * style rules are tied by class name to the markup that shapes and connections write, so renaming
 * a class here means changing it there too. Inline SVG styles apply to the whole page, which makes
 * these names global.
 */
#pragma once

#include <string_view>

/// The fixed text of a block diagram. It brings its own styles, so that it needs nothing of the page around it.
namespace tsvl::reporting::templates {

// The arrow head's reference point is its tip at 10,4, so the tip and not the base lands on the
// end of a line. Only bd_connection refers to the marker. The class important merely recolours and
// has to be combined with one of the two line classes. The lower-case viewbox relies on the HTML
// parser, which restores its case.
inline constexpr std::string_view DIAGRAM = R"html(
    <svg viewbox="0 0 ${width} ${height}" xmlns="http://www.w3.org/2000/svg">
    <style>
        .bd_background {
            fill:none;
            stroke:none;
        }
        .bd_operation {
            fill:#fff;
            stroke:black;
            stroke-width:1px;
        }
        .bd_entity {
            fill:#ddd;
            stroke:black;
            stroke-width:1px;
        }
        .bd_entity2 {
            fill:#eaeaea;
            stroke:black;
            stroke-width:1px;
            stroke-dasharray:3,3;
        }
        .bd_bram {
            fill:#bbe;
            stroke:black;
            stroke-width:1px;
        }

        .bd_connection {
            fill:none;
            stroke:black;
            stroke-width:1px;
            marker-end:url(#connection_head);
        }

        .bd_connection_no_head {
            fill:none;
            stroke:black;
            stroke-width:1px;
        }

        .bd_connection.important {
            stroke:red;
        }
        .bd_connection_no_head.important {
            stroke:red;
        }


        .bd_connection_width_line{
            stroke:gray;
            stroke-width:1px;
        }

        .bd_connection_width {
            font-size:8px;
            fill:#333;
        }

        .bd_connection_name {
            font-size:10px;
        }

        .bd_pin {
            fill:#fdd;
            stroke:black;
            stroke-width:1px;
        }

        .bd_group {
            fill:none;
            stroke:none;
        }

        .bd_title {
            font-size:15px;
        }
    </style>

    <defs>
        <marker id="connection_head" markerWidth="10" markerHeight="8" refX="10" refY="4" orient="auto">
            <polygon points="0 0, 10 4, 0 8, 1 4" fill="black"/>
        </marker>
    </defs>

    <rect x="0" y="0" width="${width}" height="${height}"
          class="bd_background"/>
    ${shapes}${connections}
    </svg>
    )html";

} // namespace tsvl::reporting::templates
