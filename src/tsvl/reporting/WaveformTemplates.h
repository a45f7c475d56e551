/*
 * Holds the HTML, SVG and script text whose `${...}` placeholders the waveform viewer fills in.
 * WAVEFORM is the frame; the row and ruler pieces go into its `${backgrounds}`, `${rulers}` and
 * `${rows}`, the table entries into `${tables}`. The script finds the elements by their ids, so an
 * id changed in a piece must change in the script too.
 */
#pragma once

#include <string_view>

/// The fixed text of a waveform picture and of the script that follows the mouse over it.
namespace tsvl::reporting::templates {

// SVG paints in source order, so rulers lie over the backgrounds, and rows, grid lines and cursor
// over both. The numbers 1000, 175, 40 and 35 repeat the viewer's layout constants and must change
// with them. `lookupValue` bisects for the last entry at or left of the mouse, so entries must
// ascend in x. `lookupTime` reverses the viewer's mapping: x = 587.5 is halfway between start and
// end.
inline constexpr std::string_view WAVEFORM = R"html(
		<svg id="${label}_svg" viewbox="0 0 1000 ${height}" xmlns="http://www.w3.org/2000/svg">
			<rect class="wf_background" width="100%" height="100%"/>
			<clipPath id="${label}_nameBox">
				<rect x="0" y="0" width="175" height="100%"/>
			</clipPath>
			<text clip-path="url(#${label}_nameBox)" class="wf_signalName" x="0" y="20">Time:</text>
			<text clip-path="url(#${label}_nameBox)" class="wf_signalValue" x="20" y="37" id="time_label">N/A</text>
	
${backgrounds}${rulers}${rows}
			<line class="wf_majorGridLine" x1="175" y1="0" x2="175" y2="100%"/>
			<line class="wf_majorGridLine" x1="0" y1="40" x2="1000" y2="40"/>
			<line id="cursor" class="wf_cursor" x1="175" y1="0" x2="175" y2="100%"/>
		</svg>
		<script>
			document.getElementById('${label}_svg').addEventListener('mousemove', function(e) {


				var valueLookupTables = [
	${tables}
				];

				function lookupValue(table, x) {
					if (table.length == 0) return "";
					var min = 0;
					var max = table.length;
					while (min+1 < max) {
						var center = ((min+max)/2) >> 0;
						if (table[center].x > x)
							max = center;
						else
							min = center;
					}
					return table[min].v;
				}


				function lookupTime(x) {
					var lambda = (x - 175) / (1000 - 175);
					var startTime_ns = ${startNs};
					var endTime_ns = ${endNs};
					return (startTime_ns + lambda * (endTime_ns - startTime_ns)) + "ns";
				}


				var svg = document.getElementById('${label}_svg');

				var cursor = svg.getElementById('cursor');

				var svgLoc = svg.createSVGPoint();
	      		svgLoc.x = e.clientX;
				svgLoc.y = e.clientY;
			    svgLoc = svgLoc.matrixTransform(svg.getScreenCTM().inverse());

				for (i = 0; i < ${numRows}; i++) {
					rect = svg.getElementById("${label}_bg_"+i);
					y0 = i * 35 + 40;
					y1 = (i+1) * 35 + 40;
					if (svgLoc.y >= y0 && svgLoc.y < y1)
						rect.setAttribute("class", "wf_signalBackground_hover");
					else
						rect.setAttribute("class", "wf_signalBackground");
				}
				if (svgLoc.x > 175) {
					cursor.setAttribute("x1", svgLoc.x);
					cursor.setAttribute("x2", svgLoc.x);


					value = svg.getElementById("time_label");
					value.textContent = lookupTime(svgLoc.x);
					for (i = 0; i < ${numRows}; i++) {
						value = svg.getElementById("signal_label_"+i);
						value.textContent = lookupValue(valueLookupTables[i], svgLoc.x);
					}
				}
			});
		</script>
	)html";

// The script sets this rectangle's class on every mouse move, to highlight the row under the
// mouse.
inline constexpr std::string_view ROW_BACKGROUND = R"html(
			<rect id="${label}_bg_${index}" class="wf_signalBackground" x="0" y="${y}" width="100%" height="35"/>
		
)html";

inline constexpr std::string_view RULER = R"html(<line x1="${x}" y1="0" x2="${x}" y2="100%" class="wf_verticalRuler"/>
		)html";

// The N/A stands until the mouse moves right of x = 175, when the script looks up the row's value
// by the same index.
inline constexpr std::string_view ROW_NAME = R"html(
			<text clip-path="url(#${label}_nameBox)" class="wf_signalName" x="3" y="${nameY}">${name}:</text>
			<text clip-path="url(#${label}_nameBox)" class="wf_signalValue" x="20" y="${valueY}" id="signal_label_${index}">N/A</text>
		
)html";

// The text is centred on `x` and `y`, and clipped to the box of its own segment.
inline constexpr std::string_view SEGMENT_VALUE = R"html(
			<clipPath id="${label}_signal_label_clip_box_${index}">
				<rect x="${left}" y="${top}" width="${width}" height="${height}"/>
			</clipPath>

			<text clip-path="url(#${label}_signal_label_clip_box_${index})" x="${x}" y="${y}"
						class="wf_signalValue" dominant-baseline="middle" text-anchor="middle">${value}</text>
)html";

// Ends in a comma, as the entry of the first change always follows it.
inline constexpr std::string_view TABLE_START_ENTRY = R"html(
						{
							x: ${x},
							v: "${value}"
						},
					)html";

inline constexpr std::string_view TABLE_ENTRY = R"html(
				{
					x: ${x},
					v: "${value}"
				}
			)html";

} // namespace tsvl::reporting::templates
