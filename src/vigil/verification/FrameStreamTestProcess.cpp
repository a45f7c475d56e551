/*
 * Holds the clock, stream and ready signal for both stream processes, and rejects symbol widths
 * that they cannot handle as bytes.
 */
#include "vigil/verification/FrameStreamTestProcess.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/utils/Exceptions.h"

namespace vigil {

FrameStreamTestProcess::FrameStreamTestProcess(const tsvl::Clock& clock, const FrameStream& stream,
                                               const tsvl::Bit& ready)
    : m_clock(clock), m_stream(stream), m_ready(ready) {
    // A width of 0 is divisible by 8 too, so it needs its own test; the driver divides by
    // bytesPerSymbol().
    TSVL_DESIGN_CHECK(bytesPerSymbol() != 0 && stream.symbolWidth.divisibleBy(8),
                      tsvl::utils::placesPrefix({stream.symbolWidthPlace}) + "dataBitsPerSymbol " +
                          std::to_string(stream.symbolWidth.bits()) +
                          " must be a multiple of 8, because test packets consist of bytes.");
}

} // namespace vigil
