#pragma once

#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/state/BitVectorState.h"
#include "tsvl/utils/Rational.h"

#include <map>
#include <string>
#include <vector>

namespace tsvl::sim {

/// One simulation run in memory, as a MemoryTraceRecorder leaves it. Times are in seconds. It holds references on the
/// recorded nodes, so it must be gone before their circuit is.
struct MemoryTrace {
    struct Signal {
        hlim::CountedNodePort driver;       ///< Empty for a clock.
        const hlim::Clock* clock = nullptr; ///< Set only for a clock.
        std::string name;
        size_t width = 0;
        bool isBool = false;
    };

    /// The new value is the signal's width in bits of `data`, from `dataOffset` on. A signal is undefined until its
    /// first change.
    struct SignalChange {
        size_t sigIdx = 0;
        size_t dataOffset = 0;
    };

    struct Event {
        utils::Rational timestamp;
        std::vector<SignalChange> changes;
    };

    struct Annotation {
        struct Range {
            std::string desc;
            utils::Rational start;
            utils::Rational end; ///< 0 until the span is ended.
        };

        std::vector<Range> ranges; ///< In the order of their starts.
    };

    BitVectorState data;
    std::vector<Signal> signals; ///< The tracked outputs, then the circuit's clocks.
    std::vector<Event> events;   ///< One for each tick, in time order; the first holds the initial values at time 0.
    std::map<std::string, Annotation> annotations;
};

} // namespace tsvl::sim
