#pragma once

namespace tsvl::hlim {

class Circuit;

/// Merges the attribute nodes that describe one driver, through however many signal nodes, into one that reads it
/// directly and lies in its group. On a conflict the farthest node wins, and of equally far ones the newest. Undriven
/// attribute nodes stay as they are.
void attributeFusion(Circuit& circuit);

} // namespace tsvl::hlim
