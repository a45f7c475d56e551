#pragma once

#include "tsvl/frontend/Area.h"
#include "vigil/AntiReplayResult.h"
#include "vigil/CmdStage.h"
#include "vigil/Settings.h"

#include <vector>

namespace vigil {

/// The replay check, built in an area "AntiReplay": one command a cycle, and for each OpUpdate a result a fixed number
/// of cycles later.
///
///     active -> lastSequenceNumber -> windowBounds -> FirstLookupStage -> SecondLookupStage -> IsReplay -> result
///
/// The blocks are written as if a command took a single cycle, and only record where they want a register. In the end
/// registers are added at the input and retimed to those points; the memory passes add the bypasses that this needs.
class AntiReplay {
public:
    /// Has no command, and so cannot be built.
    AntiReplay();
    /// Reads and checks the settings. The stage must have its widths.
    explicit AntiReplay(const CmdStage& cmd);
    AntiReplay(const AntiReplay&) = delete;
    virtual ~AntiReplay() = default;

    /// Replaces the configured geometry of the window.
    void setWindow(tsvl::BitWidth windowAddrWidth, tsvl::BitWidth memoryWordWidth);

    /// Builds and pipelines all but the result, and records the properties "latency" and "window_size".
    virtual void build();
    /// In place of build(): without the second lookup stage, so that the first one alone tells replays.
    virtual void buildSingleStage();
    /// Drives `out`. To be called after build().
    void buildResult(AntiReplayResult& out);

    [[nodiscard]] const Settings& getSettings() const { return m_cfg; }
    /// In cycles; final after build().
    [[nodiscard]] uint64_t getLatency() const { return m_latency; }

protected:
    struct Comparison {
        tsvl::BVec lastSequenceNumber;
        tsvl::Bit aboveWindow;
    };

    struct WindowBounds {
        tsvl::Bit inVirtualWindow;
        tsvl::Bit inPhysicalWindow;
    };

    [[nodiscard]] virtual tsvl::Bit buildConnectionActive();
    [[nodiscard]] virtual WindowBounds buildWindowCheck(const tsvl::BVec& lastSequenceNumber,
                                                        const tsvl::Bit& notAbove);

    // The highest number of each connection: AntiReplayCompare.cpp.
    [[nodiscard]] virtual Comparison buildLastSequenceNumber();
    /// Compares and stores slice by slice from the top, so that a stage needs nothing from a later one.
    [[nodiscard]] virtual Comparison buildPipelinedCompare(const tsvl::BVec& connectionIndex,
                                                           const tsvl::BVec& sequenceNumber, const tsvl::Bit& setEnable,
                                                           const tsvl::Bit& updateEnable, tsvl::BitWidth bitsPerStage);
    [[nodiscard]] tsvl::BitWidth stepCompareBitLimit() const;

    // The numbers seen within the window: AntiReplayLookup.cpp.
    /// Whether the bitmap word of the command's number was valid before this command.
    [[nodiscard]] virtual tsvl::Bit buildFirstLookupStage(const tsvl::BVec& lastSequenceNumber, const tsvl::Bit& set,
                                                          const tsvl::Bit& update, const tsvl::Bit& advance);
    /// The bitmap word of the command's number as it was stored, valid or not.
    [[nodiscard]] virtual tsvl::BVec buildSecondLookupStage(const tsvl::BVec& lastSequenceNumber,
                                                            const tsvl::Bit& update, const tsvl::Bit& above,
                                                            const tsvl::Bit& secondStageValid);
    [[nodiscard]] virtual tsvl::BVec buildSecondStageUpdate(tsvl::BVec bitmap, const tsvl::BVec& lastSequenceNumber,
                                                            const tsvl::Bit& above);
    [[nodiscard]] virtual tsvl::Bit buildIsReplay(const tsvl::BVec& bitmap);
    /// One bit for each place of the ring: those strictly between `get` and `put`, going forward, are set.
    [[nodiscard]] virtual tsvl::BVec buildRingBufferMask(tsvl::BVec put, tsvl::BVec get);
    /// One bit of `data`, chosen in steps with a register between each two.
    [[nodiscard]] virtual tsvl::Bit buildLargeMux(tsvl::BVec selector, tsvl::BVec data);
    [[nodiscard]] virtual tsvl::BVec buildLargeMuxStep(const tsvl::BVec& selector, const tsvl::BVec& data,
                                                       size_t stepLimit);

    /// Asks for `count` registers on the current value of `signal`.
    void recordRetimingPoint(const tsvl::ElementarySignal& signal, size_t count = 1);

private:
    /// All blocks up to the first lookup stage. Returns whether the command marks its number as seen.
    tsvl::Bit buildFront();
    [[nodiscard]] tsvl::BVec buildVirtualWindowSize();
    /// A point that only shortens the critical path, which the lowest pipelining level does without.
    void recordOptionalRetimingPoint(const tsvl::ElementarySignal& signal);
    void annotateLatency();
    void addInputStage(bool allowRetimingForward);

    tsvl::Area m_area;
    Settings m_cfg;
    /// All blocks read the command here. It is the final value of `m_cmdIn`, on which the input registers are stacked.
    CmdStage m_cmd;
    CmdStage m_cmdIn;
    uint64_t m_latency = 0;
    std::vector<tsvl::hlim::NodePort> m_retimingPoints;

    tsvl::Bit m_connectionActive;
    tsvl::BVec m_lastSequenceNumber;
    tsvl::Bit m_aboveWindow;
    tsvl::Bit m_inPhysicalWindow;
    tsvl::Bit m_inVirtualWindow;
    tsvl::Bit m_secondStageValid;
    tsvl::Bit m_isReplay;
};

} // namespace vigil
