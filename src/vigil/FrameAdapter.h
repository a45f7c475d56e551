#pragma once

#include "vigil/AntiReplay.h"
#include "vigil/FrameStream.h"
#include "vigil/Valid.h"

#include <optional>
#include <tuple>

namespace vigil {

/// The consumer drives `ready`, the producer the rest.
template<class Payload>
struct Handshake {
    tsvl::Bit ready;
    tsvl::Bit valid;
    Payload data;

    TSVL_COMPOUND(ready, valid, data)
};

/// A beat as it entered, and whether a replay check came with it. The beat of a check that came alone is not valid.
using FrameStreamBundle = Handshake<std::tuple<FrameStream, tsvl::Bit>>;
/// A result code.
using HandshakeTriple = Handshake<tsvl::BVec>;
/// A result and the beat that it belongs to.
using FrameAdapterOutputs = Handshake<std::tuple<Valid<tsvl::BVec>, FrameStream>>;

/// A FIFO for a source that may deliver up to `readyAllowance` more items after `in.ready` has dropped.
void readyAllowanceFifo(HandshakeTriple& in, size_t capacity, size_t readyAllowance, HandshakeTriple& out);

/// The Packet IF around the core: each result leaves together with the beat that came in with its command.
///
///     in_cmd   -> AntiReplay -> result FIFO -> |       |                    -> out_result
///                                              | merge | -> output register
///     in_frame ---------------> frame FIFO  -> |       |                    -> out_frame
///
/// Call createAntiReplay(), build the core, set up the input stream, then call build() and createPins().
class FrameAdapter {
public:
    FrameAdapter();

    /// The core sees a command only in the cycles in which the adapter is ready.
    AntiReplay& createAntiReplay(const CmdStage& cmd);
    FrameAdapterOutputs& build();
    void createPins();

    [[nodiscard]] FrameStream& getInFrame() { return m_inFrame; }
    /// Shared by commands and beats.
    [[nodiscard]] const tsvl::Bit& getInReady() const { return m_inReady; }

    /// Holds an entry that needs a result until that is there, and a result while entries that need none pass. No
    /// result may arrive before its entry.
    static void merge(FrameStreamBundle& frames, HandshakeTriple& results, FrameAdapterOutputs& outputs);

private:
    /// Each returns whether its FIFO has room for what another cycle of input brings.
    [[nodiscard]] tsvl::Bit buildFrameFifo(FrameStreamBundle& frames);
    [[nodiscard]] tsvl::Bit buildResultFifo(HandshakeTriple& results);
    void buildOutputRegister();
    [[nodiscard]] size_t fifoDepth() const;

    tsvl::Area m_area;
    FrameStream m_inFrame;
    CmdStage m_cmd;
    std::optional<AntiReplay> m_ar;
    tsvl::Bit m_inReady;
    FrameAdapterOutputs m_outputs;
};

} // namespace vigil
