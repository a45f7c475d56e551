#pragma once

#include "tsvl/export/vhdl/BaseTestbenchRecorder.h"
#include "tsvl/export/vhdl/TestVectorFile.h"
#include "tsvl/export/vhdl/TestVectorPlayer.h"
#include "tsvl/export/vhdl/TestbenchTime.h"

#include <optional>

namespace tsvl::vhdl {

/// Records a run of any length into a file of test vectors, beside a testbench of fixed size that replays it, clock
/// edges included.
class FileBasedTestbenchRecorder final : public BaseTestbenchRecorder {
public:
    FileBasedTestbenchRecorder(const AST& ast, sim::Simulator& simulator, const std::filesystem::path& directory,
                               std::string name);

    void finish() override { m_vectors->close(); }

    /// The design error that a clock named `name`, of `frequency`, would raise at power-on, to ask before anything is
    /// written.
    static void checkClock(const std::string& name, const utils::Rational& frequency);

    void onPowerOn() override;
    /// A design error once the run is longer than VHDL's TIME can count.
    void onNewTick(const utils::Rational& time) override;
    void onClock(const hlim::Clock* clock, bool level) override;
    void onSimProcOutputRead(const hlim::NodePort& output, const sim::BitVectorState& value) override;

private:
    void writeTestbenchVHDL() const;
    void writeTick(uint64_t picoseconds);
    void writeStimuli();
    void writeChecks();

    std::filesystem::path m_vhdlPath;
    std::filesystem::path m_vectorPath;
    TestVectorPlayer m_player;
    std::optional<TestVectorFile> m_vectors; ///< Never empty, but replaced at power-on.
    Picoseconds m_lastTickTime;
};

} // namespace tsvl::vhdl
