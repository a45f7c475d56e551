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
};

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

} // namespace tsvl::test
