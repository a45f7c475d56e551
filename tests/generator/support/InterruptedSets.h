#pragma once

#include "support/Command.h"
#include "support/Files.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tsvl::test {

/// A call that changed a folder or made something last, as the stand-in told it, with its paths below the run's
/// folder.
struct Step {
    unsigned number = 0;
    std::string call{};
    std::vector<std::string> paths{};
};

/// The steps that the stand-in told of in `errors`, of a run in `work`.
[[nodiscard]] std::vector<Step> stepsIn(const std::string& errors, const std::filesystem::path& work);
/// The steps of a run of `configuration` in `work` on the stand-in's `behaviours`, which must succeed.
[[nodiscard]] std::vector<Step> stepsOfARun(const std::filesystem::path& work,
                                            const std::string& configuration = "later.yaml",
                                            const std::string& behaviours = "");
/// "step 7 (renameat2 'FROM' 'TO')".
[[nodiscard]] std::string describe(const Step& step);

/// A file that the runs keep for themselves beside the outputs: a temporary, a lock file or a record.
[[nodiscard]] bool isBookkeeping(const std::filesystem::path& path);
/// A record of a commit, or a temporary that one is written under: a file of the runs' own but a lock file, or a
/// temporary of such a file.
[[nodiscard]] bool isRecordOrItsTemporary(const std::filesystem::path& path);
/// A rename that puts a record of a commit in its place.
[[nodiscard]] bool isPlacingOfARecord(const Step& step);
/// A step on the mark that commits a set: its making, or its removal.
[[nodiscard]] bool isOfTheMark(const Step& step);
/// The step of `steps` that begins the records of the commit, making the first one's temporary; 0 if none does. By
/// then the run holds the lock of every folder of its set, and no record stands in any.
[[nodiscard]] unsigned stepBeginningTheRecords(const std::vector<Step>& steps);

/// The outputs among `entries`, without what the runs keep for themselves.
[[nodiscard]] Fingerprint outputsIn(Fingerprint entries);

/// The two sets of outputs that a run's folders may hold once an interrupted replacement is over: the earlier set,
/// byte for byte, or the later one, seeds aside.
struct Sets {
    Fingerprint earlier;
    Fingerprint later;
};

/// The earlier set of `work`, and the later one that a plain run of "later.yaml" leaves in a copy of it.
[[nodiscard]] Sets setsOf(const std::filesystem::path& work);

/// Empty if the outputs among `found` are one of the sets whole; else which folders hold files of which.
[[nodiscard]] std::string mixIn(const Fingerprint& found, const Sets& sets);

/// Which of the sets an interrupted replacement must leave.
enum class Leaves {
    /// The earlier set, byte for byte: the run had not made its mark.
    EARLIER,
    /// The later set: the run had made its mark, which commits the set.
    LATER,
    /// Either, whole: only where the case cannot tell whether the mark was made, as where a power cut may have kept it
    /// or not.
    EITHER,
};

/// The step of `steps` that makes the mark; 0 if none does.
[[nodiscard]] unsigned stepMakingTheMark(const std::vector<Step>& steps);
/// What a replacing run whose steps are `steps` leaves where it is killed right after its step `at`: what it had made
/// stands, so the earlier set before it made the mark, the later from then on.
[[nodiscard]] Leaves leftByAKillAfter(const std::vector<Step>& steps, unsigned at);
/// What such a run leaves where the power of its disk is cut right after its step `at`, and only what reached the disk
/// stands: the earlier set before it made the mark, the later once it synced the mark's folder; in between, the mark
/// may or may not have reached the disk, and either set is whole.
[[nodiscard]] Leaves leftByAPowerCutAfter(const std::vector<Step>& steps, unsigned at);

/// The error line of `run`, or how it ended.
[[nodiscard]] std::string errorLineOf(const CommandResult& run);

/// What goes wrong in `work` after a run there was interrupted: empty if nothing does. The next run takes every folder
/// of the set and puts its own files in none, for its first rename fails and it gives back what it moved: it leaves
/// the set of `sets` that `leaves` names whole. Then a plain run succeeds, and leaves the later set and nothing that
/// the runs keep for themselves. Both runs are of "later.yaml", on the stand-in's `behaviours` and through `through`
/// (see Start).
[[nodiscard]] std::string faultsAfterInterruption(const std::filesystem::path& work, const Sets& sets,
                                                  Leaves leaves = Leaves::EITHER, const std::string& behaviours = "",
                                                  const std::vector<std::string>& through = {});

} // namespace tsvl::test
