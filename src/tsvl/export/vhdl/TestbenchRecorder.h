#pragma once

#include "tsvl/export/vhdl/BaseTestbenchRecorder.h"
#include "tsvl/export/vhdl/TestbenchTime.h"
#include "tsvl/files/OutputFile.h"

namespace tsvl::vhdl {

/// Records a self-contained testbench: free-running clocks, and one process with a statement for every stimulus and
/// check. A tick's stimuli are applied half way to the next tick and its checks at three quarters, clear of all edges.
class TestbenchRecorder final : public BaseTestbenchRecorder {
public:
    TestbenchRecorder(utils::OutputSet& outputs, const AST& ast, sim::Simulator& simulator,
                      const std::filesystem::path& directory, std::string name);
    /// Without `finish`, still completes the file, but reports nothing; while an error unwinds the stack, it leaves the
    /// file incomplete instead, so that no tool takes it for the whole run.
    ~TestbenchRecorder() override;

    void finish() override;

    /// The design error that a clock named `name`, of `frequency`, would raise at power-on, to ask before anything is
    /// written: one too fast to keep a tick's stimuli and checks apart from each other and from the clock's edges.
    /// `prefix` begins its text: where the configuration gives the period.
    static void checkClock(const std::string& name, const utils::Rational& frequency, std::string_view prefix = {});

    void onPowerOn() override;
    /// A design error once the run is longer than VHDL's TIME can count.
    void onNewTick(const utils::Rational& time) override;
    void onSimProcOutputRead(const hlim::NodePort& output, const sim::BitVectorState& value) override;
    void onAnnotationStart(const utils::Rational& time, const std::string& id, const std::string& description) override;
    void onAnnotationEnd(const utils::Rational& time, const std::string& id) override;

private:
    void writeClockProcess(const TestbenchPorts::Line& clock, const std::string& label);
    void writeStimuli();
    void writeAsserts(const TestbenchPorts::Pin& pin);
    void writeComment(std::string_view text);
    void advanceTimeTo(Femtoseconds time);
    void advanceTimeToLastTick();
    void endProcess();

    utils::OutputSet* m_outputs;
    utils::OutputFile m_file;
    std::vector<std::string> m_clockProcessLabels;
    bool m_inProcess = false;
    /// The sum of all waits written, so that what one loses by rounding the next makes up for.
    __uint128_t m_femtosecondsWaited = 0;
    utils::Rational m_lastTickTime;
};

} // namespace tsvl::vhdl
