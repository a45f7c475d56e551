#pragma once

namespace tsvl::hlim {

class Circuit;
class MemoryGroup;
class Node_Memory;

/// Gives every memory of the circuit its memory group.
void detectMemories(Circuit& circuit);

/// On first use, moves the memory and its ports into a new child group "physical_memory" of the memory's group.
MemoryGroup* getOrCreateMemoryGroup(Circuit& circuit, Node_Memory* memory);

} // namespace tsvl::hlim
