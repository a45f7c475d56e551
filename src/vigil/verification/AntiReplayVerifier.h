#pragma once

#include "tsvl/frontend/Clock.h"
#include "tsvl/state/SimulationProcess.h"
#include "vigil/AntiReplayResult.h"
#include "vigil/CmdStage.h"
#include "vigil/Valid.h"
#include "vigil/verification/DavuRaviraVevoModel.h"

#include <array>
#include <optional>
#include <queue>

namespace vigil {

class FailureLog;

/// A simulation process that replays the commands which the core takes on the model, and compares the results.
/// It must run after the processes that drive those signals.
class AntiReplayVerifier {
public:
    /// With `createPins`, the new pins "verify_code" and "verify_ok" show each comparison in the waveforms.
    AntiReplayVerifier(const tsvl::Clock& clock, const CmdStage& cmd, const AntiReplayResult& out,
                       uint64_t physicalWindowSize, bool createPins, FailureLog& failures);
    AntiReplayVerifier(const tsvl::Clock& clock, const CmdStage& cmd, const Valid<tsvl::BVec>& out,
                       uint64_t physicalWindowSize, bool createPins, FailureLog& failures);

    /// From now on commands and results count only in the cycles in which their ready is 1.
    void setReady(const tsvl::Bit& cmdReady, const tsvl::Bit& outReady);
    void setWindowSizes(uint64_t physicalWindowSize, uint64_t virtualWindowSize);

    tsvl::SimProcess operator()();

    /// Compares the code on the result stream with the expected one.
    void checkResult(uint64_t value);
    /// An internal error if a code was expected less often. PassInPhysicalWindow is exempt.
    void checkAllReturnCodesCovered(uint64_t minOccurances) const;
    /// By expected code, the number of results that were compared.
    [[nodiscard]] const std::array<uint64_t, 8>& getHistogram() const { return m_returnCodeHistorgram; }

private:
    void accept(const DavuRaviraVevoModel::Cmd& cmd);
    [[nodiscard]] uint64_t nextExpectedCode();

    tsvl::Clock m_clock;
    CmdStage m_cmd;
    AntiReplayResult m_out;
    std::optional<tsvl::Bit> m_cmdReady;
    std::optional<tsvl::Bit> m_outReady;
    std::optional<tsvl::BVec> m_verifyCode;
    std::optional<tsvl::Bit> m_verifyOk;
    std::queue<DavuRaviraVevoModel::Cmd> m_cmdQueue;
    DavuRaviraVevoModel m_model;
    std::array<uint64_t, 8> m_returnCodeHistorgram{};
    FailureLog& m_failures;
};

} // namespace vigil
