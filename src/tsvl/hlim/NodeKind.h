/*
 * Gives every node class a tag at compile time, so that code can go from a class to its `NodeKind`
 * without the class definition. The forward declarations name the classes, the enum holds the
 * tags, and the specialisations of `KindOf` join the two. A new node class needs an entry in all
 * three lists, and a `visit` overload in `BasicNodeVisitor`.
 */
#pragma once

#include <cstdint>
#include <type_traits>

namespace tsvl::hlim {

class Node_Arithmetic;
class Node_Clk2Signal;
class Node_ClkRst2Signal;
class Node_Compare;
class Node_Constant;
class Node_External;
class Node_Logic;
class Node_Multiplexer;
class Node_Pin;
class Node_PriorityConditional;
class Node_Register;
class Node_Rewire;
class Node_Signal;
class Node_Shift;
class Node_SignalTap;
class Node_Memory;
class Node_MemPort;
class Node_Default;
class Node_ExportOverride;
class Node_Attributes;
class Node_PathAttributes;

/// One tag for each node class. All vendor primitives are EXTERNAL.
enum class NodeKind : uint8_t {
    // The values run from 0 to 20 in this order, so an entry put in the middle shifts all that
    // follow it.
    ARITHMETIC,
    CLK_2_SIGNAL,
    CLK_RST_2_SIGNAL,
    COMPARE,
    CONSTANT,
    EXTERNAL,
    LOGIC,
    MULTIPLEXER,
    PIN,
    PRIORITY_CONDITIONAL,
    REGISTER,
    REWIRE,
    SIGNAL,
    SHIFT,
    SIGNAL_TAP,
    MEMORY,
    MEM_PORT,
    DEFAULT,
    EXPORT_OVERRIDE,
    ATTRIBUTES,
    PATH_ATTRIBUTES,
};

/// The tag of a node class; has no `value` for any other type, classes derived from Node_External included.
template<class T>
struct KindOf {};

// Deriving from this gives a specialisation its static `value`: `KindOf<Node_Register>::value` is
// `NodeKind::REGISTER`.
template<NodeKind kind>
using KindConstant = std::integral_constant<NodeKind, kind>;

// clang-format off
template<> struct KindOf<Node_Arithmetic> : KindConstant<NodeKind::ARITHMETIC> {};
// Only the exact type matches. `KindOf<const Node_Signal>` falls back to the empty primary
// template, so const must be stripped before the look-up.
template<> struct KindOf<Node_Clk2Signal> : KindConstant<NodeKind::CLK_2_SIGNAL> {};
template<> struct KindOf<Node_ClkRst2Signal> : KindConstant<NodeKind::CLK_RST_2_SIGNAL> {};
template<> struct KindOf<Node_Compare> : KindConstant<NodeKind::COMPARE> {};
template<> struct KindOf<Node_Constant> : KindConstant<NodeKind::CONSTANT> {};
template<> struct KindOf<Node_External> : KindConstant<NodeKind::EXTERNAL> {};
template<> struct KindOf<Node_Logic> : KindConstant<NodeKind::LOGIC> {};
template<> struct KindOf<Node_Multiplexer> : KindConstant<NodeKind::MULTIPLEXER> {};
template<> struct KindOf<Node_Pin> : KindConstant<NodeKind::PIN> {};
template<> struct KindOf<Node_PriorityConditional> : KindConstant<NodeKind::PRIORITY_CONDITIONAL> {};
template<> struct KindOf<Node_Register> : KindConstant<NodeKind::REGISTER> {};
template<> struct KindOf<Node_Rewire> : KindConstant<NodeKind::REWIRE> {};
template<> struct KindOf<Node_Signal> : KindConstant<NodeKind::SIGNAL> {};
template<> struct KindOf<Node_Shift> : KindConstant<NodeKind::SHIFT> {};
template<> struct KindOf<Node_SignalTap> : KindConstant<NodeKind::SIGNAL_TAP> {};
template<> struct KindOf<Node_Memory> : KindConstant<NodeKind::MEMORY> {};
template<> struct KindOf<Node_MemPort> : KindConstant<NodeKind::MEM_PORT> {};
template<> struct KindOf<Node_Default> : KindConstant<NodeKind::DEFAULT> {};
template<> struct KindOf<Node_ExportOverride> : KindConstant<NodeKind::EXPORT_OVERRIDE> {};
template<> struct KindOf<Node_Attributes> : KindConstant<NodeKind::ATTRIBUTES> {};
// The compiler rejects a second specialisation for the same class, but not the same tag given to
// two classes.
template<> struct KindOf<Node_PathAttributes> : KindConstant<NodeKind::PATH_ATTRIBUTES> {};
// clang-format on

} // namespace tsvl::hlim
