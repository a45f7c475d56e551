#pragma once

#include "tsvl/config/ConfigKeys.h"
#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/CompoundWalk.h"

#include <string>
#include <vector>

namespace tsvl::utils {
class YamlConfigTree;
}

namespace vigil {

/// One beat of an Avalon packet stream, without its ready, and the parameters of that interface. The vectors get their
/// widths once, from one of the two setup functions; fields that the stream does not have are 0 bits wide.
struct FrameStream {
    /// From the section "frame_stream".
    void setupFromConfig(const tsvl::utils::YamlConfigTree& config);
    /// What `setupFromConfig` reads.
    [[nodiscard]] static tsvl::utils::ConfigKeys configKeys();
    /// A stream of bytes without optional fields.
    void setup(tsvl::BitWidth dataWidth);

    /// One pin for each field that the stream has, named `prefix` and the field's name.
    void pinInputs(const std::string& prefix);
    void pinOutputs(const std::string& prefix) const;

    /// 1 from the first to the last beat of a packet. Builds a register on the current clock.
    [[nodiscard]] tsvl::Bit inPacket() const;

    tsvl::Bit valid;
    tsvl::BVec channel;
    tsvl::BVec data;
    tsvl::BVec error;
    /// How many symbols at the top of the beat carry no data.
    tsvl::BVec empty;
    tsvl::Bit startofpacket;
    tsvl::Bit endofpacket;
    tsvl::BVec userdata;

    tsvl::BitWidth symbolWidth{8};
    /// Where the configuration gives `symbolWidth`, for errors; empty for the default.
    std::string symbolWidthPlace;
    bool emptyWithinPacket = false;
    std::vector<std::string> errorDescriptor;
    bool firstSymbolInHighOrderBits = true;
    uint64_t maxChannel = 0;
    uint64_t readyLatency = 0;
    uint64_t readyAllowance = 0;
    bool has_channel = false;
    bool has_error = false;
    bool has_userdata = false;

    TSVL_COMPOUND(valid, channel, data, error, empty, startofpacket, endofpacket, userdata, symbolWidth,
                  symbolWidthPlace, emptyWithinPacket, errorDescriptor, firstSymbolInHighOrderBits, maxChannel,
                  readyLatency, readyAllowance, has_channel, has_error, has_userdata)
};

} // namespace vigil
