// The seen numbers of a connection are a bitmap in a ring of words, which the second stage stores. Erasing the words
// that the window leaves behind would take a cycle each, so the first stage keeps a bit for each word that tells
// whether it is valid, and clears those bits all at once.

#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/FlatMux.h"
#include "tsvl/frontend/Memory.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pack.h"
#include "vigil/AntiReplay.h"

#include <deque>

namespace vigil {

using namespace tsvl;

namespace {

/// The settings read here, so that a run that stops early does not take them for misspelt ones.
const hlim::NodeGroup::SettingNames SETTINGS{"step_selector_bit_limit"};

/// The bits of a sequence number that tell its place within its word.
Selection bitAddress(const Settings& cfg) {
    return Selection::slice(0, int64_t(cfg.bitAddrWidth().bits()));
}

/// Those that tell the word's place in the ring.
Selection wordAddress(const Settings& cfg) {
    return Selection::slice(int64_t(cfg.bitAddrWidth().bits()), int64_t(cfg.wordAddrWidth().bits()));
}

/// Those that two numbers share exactly if they lie in one word, in the same round of the ring.
Selection wordNumber(const Settings& cfg) {
    return Selection::from(int64_t(cfg.bitAddrWidth().bits()));
}

/// 0 stands for the whole selector.
size_t defaultSelectorBitsPerStep(Settings::Pipelining pipelining) {
    switch (pipelining) {
    case Settings::Pipelining::moderate: return 6;
    case Settings::Pipelining::aggressive: return 2;
    default: return 0;
    }
}

} // namespace

Bit AntiReplay::buildFirstLookupStage(const BVec& lastSequenceNumber, const Bit& set, const Bit& update,
                                      const Bit& advance) {
    const auto scopes = m_area.enter("FirstLookupStage");

    Memory<BVec> memory;
    memory.setup(m_cfg.connection_addr_width.count(), BVec(BitWidth(m_cfg.windowStorageWords())));
    BVec bitmap = memory[m_cmd.connectionIndex].read();
    bitmap.setName("bitmap");
    recordRetimingPoint(bitmap, memory.getReadLatency());

    BVec word = m_cmd.sequenceNumber(wordAddress(m_cfg));
    word.setName("bitAddr");
    Bit secondStageValid = buildLargeMux(word, bitmap);
    secondStageValid.setName("secondStageValid");
    recordOptionalRetimingPoint(secondStageValid);

    IF (set)
        bitmap = 0;
    IF (advance) {
        bitmap &= ~buildRingBufferMask(word, lastSequenceNumber(wordAddress(m_cfg)));
        IF (m_cmd.sequenceNumber - lastSequenceNumber >= m_cfg.windowSize())
            bitmap = 0;
    }
    IF (update)
        bitmap |= decoder(word);
    bitmap.setName("bitmap_next");

    // Only these two change a window. The others would write the word back at whatever index they carry, and
    // OpSetWindowSize carries none.
    Bit changesWindow = m_cmd.valid & (set | m_cmd.is(OpUpdate));
    changesWindow.setName("changesWindow");
    IF (changesWindow)
        memory[m_cmd.connectionIndex] = bitmap;
    return secondStageValid;
}

BVec AntiReplay::buildRingBufferMask(BVec put, BVec get) {
    const auto scopes = m_area.enter("ringBufferMask");
    put.setName("put");
    get.setName("get");

    Bit overrun = get > put;
    overrun.setName("overrun");

    std::deque<Bit> bits;
    for (uint64_t place = 0; place < put.getWidth().count(); ++place) {
        const Bit afterGet = get < place;
        const Bit beforePut = put > place;
        Bit& between = bits.emplace_back(afterGet & beforePut);
        IF (overrun)
            between = afterGet | beforePut;
    }

    BVec mask = pack(bits);
    mask.setName("mask");
    return mask;
}

BVec AntiReplay::buildSecondLookupStage(const BVec& lastSequenceNumber, const Bit& update, const Bit& above,
                                        const Bit& secondStageValid) {
    const auto scopes = m_area.enter("SecondLookupStage");

    BVec address = pack(m_cmd.sequenceNumber(wordAddress(m_cfg)), m_cmd.connectionIndex);
    address.setName("address");

    BVec bitmap = undefinedBVec(m_cfg.memory_word_width);
    Memory<BVec> memory;
    memory.setup(address.getWidth().count(), bitmap);
    IF (m_cmd.valid)
        bitmap = memory[address].read();
    recordRetimingPoint(bitmap, memory.getReadLatency());
    bitmap.setName("bitmap");

    IF (m_cmd.valid & update) {
        const BVec validBitmap = bitmap & ext(secondStageValid, 0_b, Expansion::sign);
        memory[address] = buildSecondStageUpdate(validBitmap, lastSequenceNumber, above);
    }
    return bitmap;
}

BVec AntiReplay::buildSecondStageUpdate(BVec bitmap, const BVec& lastSequenceNumber, const Bit& above) {
    const auto scopes = m_area.enter("secondStageUpdate");
    bitmap.setName("bitmap");

    IF (m_cmd.is(OpSetSeqNr))
        bitmap = 0;

    const BVec& headWord = lastSequenceNumber(wordNumber(m_cfg));
    const BVec word = m_cmd.sequenceNumber(wordNumber(m_cfg));
    IF (above & (word != headWord))
        bitmap = 0;

    bitmap |= decoder(m_cmd.sequenceNumber(bitAddress(m_cfg)));
    bitmap.setName("bitmap_next");
    return bitmap;
}

Bit AntiReplay::buildIsReplay(const BVec& bitmap) {
    const auto scopes = m_area.enter("IsReplay");

    BVec bitAddr = m_cmd.sequenceNumber(bitAddress(m_cfg));
    bitAddr.setName("bitAddr");

    Bit isReplay = buildLargeMux(bitAddr, bitmap) & m_secondStageValid;
    isReplay.setName("isReplay");
    return isReplay;
}

Bit AntiReplay::buildLargeMux(BVec selector, BVec data) {
    const auto scopes = m_area.enter("mux_large");
    selector.setName("selector");
    data.setName("data");

    const size_t stepLimit = GroupScope::getCurrentNodeGroup()
                                 ->config("step_selector_bit_limit")
                                 .as(defaultSelectorBitsPerStep(m_cfg.pipelining));
    BVec out = buildLargeMuxStep(selector, data, stepLimit);
    out.setName("out");
    return out.lsb();
}

BVec AntiReplay::buildLargeMuxStep(const BVec& selector, const BVec& data, size_t stepLimit) {
    if (stepLimit == 0 || stepLimit >= selector.size())
        return muxFlat(selector, data);

    const auto split = int64_t(stepLimit);
    const BVec group = buildLargeMuxStep(selector(Selection::from(split)), data, stepLimit);
    recordRetimingPoint(group);
    return muxFlat(selector(0, split), group);
}

} // namespace vigil
