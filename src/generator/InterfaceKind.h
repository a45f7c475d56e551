#pragma once

/// What surrounds the replay-check pipeline.
enum class InterfaceKind {
    COMMAND_ONLY, ///< Nothing: commands go in and results come out, without back-pressure.
    PACKET_IF,    ///< The frame adapter, which keeps each result in step with its packet.
};
