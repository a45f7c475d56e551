#pragma once

#include "support/Command.h"
#include "support/Files.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tsvl::test {

/// A whole run, short enough to repeat.
inline constexpr std::string_view EARLIER =
    "synthesis_tool: ghdl\nfuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n";
/// A core that differs from the earlier one in each of its files, and a tool that adds files of its own, so that
/// neither a file put in place nor a new one goes unnoticed.
inline constexpr std::string_view LATER = "synthesis_tool: xilinx_vivado\n"
                                          "target_technology: {vendor: xilinx, family: Kintex Ultrascale}\n"
                                          "instance: {/: {connection_addr_width: 3}}\n"
                                          "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 64}\n";

/// How the stand-in file system behaves for a run: see tests/support/standins.
struct StandIn {
    std::string behaviours;
    std::string file{};
    std::string victim{};
    int signal = 0;
    std::string undo{};
    unsigned at = 0;
    /// The step at which stop-at-step stops the run, or the size at which stop-at-size does.
    unsigned stop = 0;
};

/// The environment of this process, with the stand-in loaded and told what to do, for a Start.
[[nodiscard]] std::vector<std::string> environmentFor(const StandIn& standIn);

/// Starts the program in `work` on the stand-in, through `through` (see Start), with its output into the files "out"
/// and "err" of `logs`.
[[nodiscard]] pid_t start(const StandIn& standIn, const std::filesystem::path& work,
                          const std::vector<std::string>& arguments, const std::filesystem::path& logs,
                          const std::vector<std::string>& through = {});
/// Waits for a program that `start` started with `logs`.
[[nodiscard]] CommandResult finish(pid_t child, const std::filesystem::path& logs);
/// Runs the program in `work` on the stand-in and waits for it.
[[nodiscard]] CommandResult runOn(const StandIn& standIn, const std::filesystem::path& work,
                                  const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& through = {});

/// Makes `work` hold the files of a whole run, on `standIn`, from "earlier.yaml", and the configuration "later.yaml" of
/// the run that a test starts there.
void layEarlierRun(const std::filesystem::path& work, const StandIn& standIn = {});

/// A folder that holds the files of a whole run from "earlier.yaml", and the configuration "later.yaml" of the run
/// that a test starts there.
class EarlierRun : public TempDir {
public:
    explicit EarlierRun(const StandIn& standIn = {});
};

/// The texts that `line`, a line of the stand-in, quotes from `from` on, in their order.
[[nodiscard]] std::vector<std::string> quotedIn(const std::string& line, size_t from);

/// The temporaries of a run among `entries`.
[[nodiscard]] std::vector<std::string> temporariesIn(const Fingerprint& entries);

/// What the earlier run and then the later one leave in a folder on `standIn`, seeds aside; `errors` gets what the
/// later one wrote to its standard error.
[[nodiscard]] Fingerprint runsOn(const StandIn& standIn, std::string* errors = nullptr);
/// What a plain earlier run and then a plain later one leave, which a run that is ended by a signal after its renames
/// or on another file system must leave too.
[[nodiscard]] const Fingerprint& plainRuns();

/// The renames onto outputs of a run of `configuration` in a copy of `work`: how many the stand-in counts.
[[nodiscard]] unsigned renamesOfARunIn(const std::filesystem::path& work,
                                       const std::string& configuration = "later.yaml");
/// The renames onto outputs of a later run that replaces the earlier set.
[[nodiscard]] unsigned renamesOfALaterRun();
/// The rename onto an output in the middle of a later run's: a run killed there leaves each folder of its set between
/// the two.
[[nodiscard]] unsigned middleRename();
/// A run of `configuration` in `work`, started through `through`, that SIGKILL ends right after its `at`-th rename onto
/// an output.
void killAtRename(const std::filesystem::path& work, unsigned at, const std::string& configuration = "later.yaml",
                  const std::vector<std::string>& through = {});
/// Kills the later run in `work`, started through `through`, right after its middle rename onto an output: each folder
/// of its set keeps the record of its commit.
void killAtTheMiddleRename(const std::filesystem::path& work, const std::vector<std::string>& through = {});

/// The record of a commit in `folder`.
[[nodiscard]] std::filesystem::path recordIn(const std::filesystem::path& folder);
/// `entries` without the lock files of the folders, which a killed run leaves and the next one that takes its folders
/// removes.
[[nodiscard]] Fingerprint withoutLockFiles(Fingerprint entries);
/// The lines of `errors` that tell of earlier files put back.
[[nodiscard]] size_t restorationsIn(const std::string& errors);
/// The first line of `text` that holds `part`, or nothing.
[[nodiscard]] std::string lineWith(const std::string& text, const std::string& part);

/// A run of "later.yaml" in `work` that takes its folders, and so puts back what an interrupted run left there, and
/// then puts nothing in place: its first rename fails, and it gives back nothing.
CommandResult takeTheFolders(const std::filesystem::path& work, const std::vector<std::string>& through = {});
/// After the later run ended in its commit: the next run, started through `through`, puts back every earlier file as it
/// was, says so in one line, and then a run succeeds with the whole later set, and leaves no record and no temporary.
void expectTheNextRunPutsTheEarlierSetBack(const std::filesystem::path& work, const Fingerprint& before,
                                           const std::string& name, const std::vector<std::string>& through = {});

} // namespace tsvl::test
