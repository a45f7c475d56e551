/*
 * Pairs each replay result with the beat that came in with its command. Commands and beats enter
 * under one shared ready; entries wait in the frame FIFO while the core works, its results gather
 * in a second FIFO, and the merge joins the heads of both ahead of an output register. The core
 * must be built before build(), because both FIFOs are sized by its latency.
 */
#include "vigil/FrameAdapter.h"

#include "tsvl/frontend/Compound.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pin.h"
#include "tsvl/scl/Fifo.h"
#include "tsvl/utils/Exceptions.h"

namespace vigil {

using namespace tsvl;

namespace {

template<class Payload>
void popInto(scl::Fifo<Payload>& fifo, Handshake<Payload>& out) {
    out.valid = !fifo.empty();
    // Gating with "valid" keeps an empty FIFO from being popped when the consumer is ready.
    fifo.pop(out.data, out.ready & out.valid);
}

} // namespace

void readyAllowanceFifo(HandshakeTriple& in, size_t capacity, size_t readyAllowance, HandshakeTriple& out) {
    TSVL_DESIGN_CHECK(capacity >= readyAllowance);

    scl::Fifo<BVec> fifo;
    fifo.setup(capacity, in.data);
    const Bit hasRoom = !fifo.full();
    if (readyAllowance > 0)
        in.ready = !fifo.almostFull(readyAllowance);
    else
        in.ready = hasRoom;
    // The push depends on actual room and not on "in.ready", since the late items that the
    // allowance covers arrive while ready is already low.
    fifo.push(in.data, hasRoom & in.valid);
    popInto(fifo, out);
}

FrameAdapter::FrameAdapter() : m_area("FrameAdapter") {}

AntiReplay& FrameAdapter::createAntiReplay(const CmdStage& cmd) {
    TSVL_CHECK(!m_ar);
    const auto scope = m_area.enter();

    m_cmd = cmd;
    // The frame FIFO takes nothing while ready is low, so a command let through then would yield a
    // result without an entry.
    m_cmd.valid &= m_inReady;
    return m_ar.emplace(m_cmd);
}

FrameAdapterOutputs& FrameAdapter::build() {
    TSVL_CHECK(m_ar);
    const auto scope = m_area.enter();

    FrameStreamBundle frames;
    const Bit frameFifoReady = buildFrameFifo(frames);
    HandshakeTriple results;
    const Bit resultFifoReady = buildResultFifo(results);

    auto& [result, outFrame] = m_outputs.data;
    constructFrom(m_inFrame, outFrame);
    merge(frames, results, m_outputs);
    // createPins() exports no overall valid, so the result and the beat must each carry it;
    // otherwise an entry still held by the merge would show at the pins.
    outFrame.valid &= m_outputs.valid;
    result.valid &= m_outputs.valid;

    m_inReady = frameFifoReady & resultFifoReady;
    m_inReady.setName("m_inReady");

    buildOutputRegister();
    return m_outputs;
}

size_t FrameAdapter::fifoDepth() const {
    // Enough to keep the stream going while results are under way, with room for them when the output stalls.
    return 3 * m_ar->getLatency();
}

Bit FrameAdapter::buildFrameFifo(FrameStreamBundle& frames) {
    Bit needsResult = m_cmd.valid & m_cmd.is(OpUpdate);
    const FrameStream beat = m_inFrame;
    // A check without a beat still gets an entry, so that its result has something to pair with.
    // Another command without a beat gets none.
    const Bit accept = (m_inFrame.valid | needsResult) & m_inReady;

    m_inReady.setName("dbg_dataIn2");
    m_inFrame.valid.setName("dbg_dataIn3");
    needsResult.setName("dbg_dataIn4");
    setName(m_cmd, "m_cmd");

    const Area area("FrameFifo", /*instantEnter=*/true);
    const std::tuple<FrameStream, Bit> entry(beat, needsResult);
    scl::Fifo<std::tuple<FrameStream, Bit>> fifo;
    fifo.setup(fifoDepth(), entry);
    Bit hasRoom = !fifo.full();
    fifo.push(entry, hasRoom & accept);
    popInto(fifo, frames);
    return hasRoom;
}

Bit FrameAdapter::buildResultFifo(HandshakeTriple& results) {
    AntiReplayResult result;
    m_ar->buildResult(result);

    // The core cannot stall, so the FIFO must have room for all results that are still inside it.
    HandshakeTriple in;
    in.valid = result.valid;
    in.data = result.code;
    readyAllowanceFifo(in, fifoDepth(), m_ar->getLatency(), results);
    return in.ready;
}

void FrameAdapter::merge(FrameStreamBundle& frames, HandshakeTriple& results, FrameAdapterOutputs& outputs) {
    const Area area("merge", /*instantEnter=*/true);
    const auto& [beat, needsResult] = frames.data;
    auto& [result, outFrame] = outputs.data;

    frames.ready = outputs.ready;
    outputs.valid = frames.valid;
    outFrame = beat;

    // With no entry at the head, a waiting result would be popped here while the output is not
    // valid, and so be lost. This is why an entry must come before its result.
    results.ready = outputs.ready;
    result.valid = results.valid;
    result.data = results.data;

    IF (frames.valid) {
        IF (!needsResult) {
            results.ready = '0';
            result.valid = '0';
        }
        // Both signals must drop: one keeps the entry in its FIFO, the other keeps it from leaving
        // without its result.
        IF (needsResult & !results.valid) {
            frames.ready = '0';
            outputs.valid = '0';
        }
    }
}

void FrameAdapter::buildOutputRegister() {
    std::tuple<Valid<BVec>, FrameStream> data;
    constructFrom(m_outputs.data, data);
    std::get<Valid<BVec>>(data).valid.setResetValue('0');
    std::get<FrameStream>(data).valid.setResetValue('0');
    data = reg(data);
    setName(data, "output_reg_data");

    Bit valid;
    valid = reg(valid, '0');
    valid.setName("output_reg_valid");

    // Copied before "m_outputs" is switched to the register, which would otherwise be loaded from
    // itself.
    const auto mergedData = m_outputs.data;
    const Bit mergedValid = m_outputs.valid;
    m_outputs.data = data;
    m_outputs.valid = valid;

    // While the consumer is not ready the register holds its content, and the merge pops neither
    // FIFO.
    IF (m_outputs.ready) {
        data = mergedData;
        valid = mergedValid;
    }
}

void FrameAdapter::createPins() {
    OutputPin(m_inReady).setName("in_ready");
    m_inFrame.pinInputs("in_frame_");

    const auto& [result, outFrame] = m_outputs.data;
    m_outputs.ready = InputPin().setName("out_ready");
    outFrame.pinOutputs("out_frame_");
    OutputPin(result.valid).setName("out_result_valid");
    OutputPins(result.data).setName("out_result_data");
}

} // namespace vigil
