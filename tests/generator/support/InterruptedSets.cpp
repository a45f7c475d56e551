#include "generator/support/InterruptedSets.h"

#include "generator/support/GeneratorRun.h"
#include "generator/support/RunFolders.h"
#include "generator/support/StandInRuns.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ranges>
#include <set>
#include <sstream>

namespace tsvl::test {

namespace fs = std::filesystem;

namespace {

// An absent file gives nullopt, and two of these compare equal, so a file missing from both the
// folder and a set counts as a match.
std::optional<std::string> entryOf(const Fingerprint& entries, const std::string& path) {
    const auto found = entries.find(path);
    return found == entries.end() ? std::nullopt : std::optional(found->second);
}

/// The first `shown` of `words`, and how many more there are.
std::string joined(const std::set<std::string>& words, size_t shown = 8) {
    std::string text;
    for (const std::string& word : words | std::views::take(shown))
        text += (text.empty() ? "" : ", ") + word;
    return words.size() > shown ? text + " and " + std::to_string(words.size() - shown) + " more" : text;
}

} // namespace

std::vector<Step> stepsIn(const std::string& errors, const fs::path& work) {
    const std::string told = "standin: step ";
    const std::string root = work.string() + '/';
    std::vector<Step> steps;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(told))
            continue;
        // stoul() stops at the first character that is no digit, so the rest of the line may stay;
        // it throws if no number follows the prefix.
        Step step{.number = unsigned(std::stoul(line.substr(told.size())))};
        // The search starts behind the prefix, which holds a ": " of its own. In "standin: step 7:
        // renameat2 'a' 'b'" it finds the colon after 7, and the call is the word from there to
        // the next space.
        const size_t call = line.find(": ", told.size()) + 2;
        step.call = line.substr(call, line.find(' ', call) - call);
        // Only paths below `work` are shortened: `work` itself lacks the closing slash of `root`
        // and stays whole.
        for (const std::string& path : quotedIn(line, call))
            step.paths.push_back(path.starts_with(root) ? path.substr(root.size()) : path);
        steps.push_back(std::move(step));
    }
    return steps;
}

std::vector<Step> stepsOfARun(const fs::path& work, const std::string& configuration, const std::string& behaviours) {
    const CommandResult run =
        runOn({behaviours.empty() ? "log-steps" : behaviours + ",log-steps"}, work, {configuration});
    EXPECT_TRUE(succeeded(run)) << run.err;
    return stepsIn(run.err, work);
}

std::string describe(const Step& step) {
    std::string text = "step " + std::to_string(step.number) + " (" + step.call;
    for (const std::string& path : step.paths)
        text += " '" + path + "'";
    return text + ")";
}

// The dot that ends the prefix sets lock files and records apart from temporaries, which have a
// hyphen there and are known by isTemporary().
bool isBookkeeping(const fs::path& path) {
    return isTemporary(path) || path.filename().string().starts_with(".vigil-gen.");
}

bool isRecordOrItsTemporary(const fs::path& path) {
    std::string name = path.filename();
    // A temporary is a dot, the name of its file, then ".vigil-gen-" and an ending.
    // "..vigil-gen.lock.vigil-gen-x.tmp" gives ".vigil-gen.lock", which the last line turns down
    // just like the lock file itself. The search starts at 1 to pass over the leading dot.
    if (isTemporary(path))
        name = name.substr(1, name.find(".vigil-gen-", 1) - 1);
    return name.starts_with(".vigil-gen.") && name != ".vigil-gen.lock";
}

bool isPlacingOfARecord(const Step& step) {
    // The prefix takes in renameat and renameat2 too. The second path is the target, and it alone
    // decides.
    if (!step.call.starts_with("rename") || step.paths.size() != 2)
        return false;
    const fs::path onto = step.paths[1];
    return onto == recordIn(onto.parent_path());
}

bool isOfTheMark(const Step& step) {
    return !step.paths.empty() && isTemporary(step.paths[0]) &&
           fs::path(step.paths[0]).filename().string().starts_with(".commit.vigil-gen-");
}

unsigned stepBeginningTheRecords(const std::vector<Step>& steps) {
    const auto begun = std::ranges::find_if(steps, [](const Step& step) {
        return step.call.starts_with("open") && !step.paths.empty() && isRecordOrItsTemporary(step.paths[0]);
    });
    return begun == steps.end() ? 0 : begun->number;
}

unsigned stepMakingTheMark(const std::vector<Step>& steps) {
    const auto made =
        std::ranges::find_if(steps, [](const Step& step) { return isOfTheMark(step) && step.call == "open"; });
    return made == steps.end() ? 0 : made->number;
}

Leaves leftByAKillAfter(const std::vector<Step>& steps, unsigned at) {
    const unsigned mark = stepMakingTheMark(steps);
    // The test for 0 matters: without it, a run that never made a mark would count as committed at
    // every step. With the mark at step 12, a kill after 11 leaves the earlier set and one after
    // 12 the later.
    return mark != 0 && at >= mark ? Leaves::LATER : Leaves::EARLIER;
}

Leaves leftByAPowerCutAfter(const std::vector<Step>& steps, unsigned at) {
    const unsigned mark = stepMakingTheMark(steps);
    if (mark == 0 || at < mark)
        return Leaves::EARLIER;
    // The search cannot fail, since `mark` came from these same steps, and isOfTheMark() has made
    // sure that the step has a path.
    const auto made = std::ranges::find(steps, mark, &Step::number);
    const fs::path folder = fs::path(made->paths[0]).parent_path();
    // Only a sync of the folder itself, from the mark's making on, makes its entry last: an
    // earlier sync of that folder knew nothing of the mark, and a sync of another path does not
    // count.
    const auto lasting = std::find_if(made, steps.end(), [&](const Step& step) {
        return step.call.find("sync") != std::string::npos && !step.paths.empty() && fs::path(step.paths[0]) == folder;
    });
    // With the mark made at step 12 and its folder synced at 15, cuts after 12 to 14 may leave
    // either set, and cuts from 15 on the later.
    return lasting != steps.end() && at >= lasting->number ? Leaves::LATER : Leaves::EITHER;
}

Fingerprint outputsIn(Fingerprint entries) {
    std::erase_if(entries, [](const auto& entry) { return isBookkeeping(entry.first); });
    return entries;
}

Sets setsOf(const fs::path& work) {
    // The later set comes from a run in a copy, so `work` still holds its earlier files
    // afterwards. Only the later set is masked, because the earlier one must come back byte for
    // byte.
    const TempDir probe;
    copyInto(work, probe.path());
    EXPECT_TRUE(succeeded(runOn({}, probe.path(), {"later.yaml"})));
    return {outputsIn(fingerprint(work)), withoutSeeds(outputsIn(fingerprint(probe.path())))};
}

std::string mixIn(const Fingerprint& found, const Sets& sets) {
    const Fingerprint outputs = outputsIn(found);
    const Fingerprint masked = withoutSeeds(outputs);
    // The union of the paths also brings in files that are gone and files that belong to neither
    // set.
    std::set<std::string> paths;
    for (const Fingerprint* entries : {&outputs, &sets.earlier, &sets.later})
        for (const auto& [path, what] : *entries)
            paths.insert(path);
    std::set<std::string> earlier;
    std::set<std::string> later;
    std::set<std::string> neither;
    for (const std::string& path : paths) {
        const auto now = entryOf(outputs, path);
        // Masking gives a file of the fuzzing the same content whatever its seed, so an untouched
        // earlier one would match the later set as well. As masking changes it, it counts as
        // earlier only.
        const bool isEarlier = now == entryOf(sets.earlier, path);
        // A file of the fuzzing holds a later seed only if it is not the earlier file.
        const bool isLater =
            entryOf(masked, path) == entryOf(sets.later, path) && !(isEarlier && entryOf(masked, path) != now);
        const std::string folder = fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().string();
        // A file that fits both sets tells nothing about a mix and is left out of all three lists.
        if (isEarlier && !isLater)
            earlier.insert(folder);
        else if (isLater && !isEarlier)
            later.insert(folder);
        else if (!isEarlier && !isLater)
            neither.insert(path + (now ? " (another content)" : " (gone)"));
    }
    if (neither.empty() && (earlier.empty() || later.empty()))
        return "";
    std::string mix = " a mix:";
    if (!earlier.empty())
        mix += " earlier files in " + joined(earlier) + ";";
    if (!later.empty())
        mix += " later files in " + joined(later) + ";";
    if (!neither.empty())
        mix += " neither in " + joined(neither) + ";";
    return mix;
}

std::string errorLineOf(const CommandResult& run) {
    const size_t error = run.err.find("error: ");
    // A run that ended without an error line is told by its exit code, and by its signal if one
    // ended it.
    if (error == std::string::npos)
        return "exit code " + std::to_string(run.exitCode) +
               (run.signal ? std::string(", ") + strsignal(run.signal) : "");
    return run.err.substr(error, run.err.find('\n', error) - error);
}

std::string faultsAfterInterruption(const fs::path& work, const Sets& sets, Leaves leaves,
                                    const std::string& behaviours, const std::vector<std::string>& through) {
    std::string faults;
    // This run has to fail: it shows what recovery alone leaves, before any new file could hide a
    // fault. The fingerprint below must therefore be taken before the plain run.
    const CommandResult next =
        runOn({behaviours.empty() ? "commit-fails" : behaviours + ",commit-fails"}, work, {"later.yaml"}, through);
    if (!static_cast<bool>(failedWith(next, {"cannot be put in place", "Input/output error"})))
        faults += " the next run did not end at its first rename, but with \"" + errorLineOf(next) + "\";";
    const Fingerprint recovered = fingerprint(work);
    faults += mixIn(recovered, sets);
    // The later set is compared with seeds masked, the earlier one below as it is. For EITHER both
    // checks are passed over, and mixIn() alone asks for one whole set.
    if (const std::vector<std::string> missing = differences(sets.later, withoutSeeds(outputsIn(recovered)));
        leaves == Leaves::LATER && !missing.empty())
        faults +=
            " the set was committed, yet the next run did not keep it: " + joined({missing.begin(), missing.end()}) +
            ";";
    if (const std::vector<std::string> missing = differences(sets.earlier, outputsIn(recovered));
        leaves == Leaves::EARLIER && !missing.empty())
        faults += " the set was not committed, yet the next run did not give the earlier one back: " +
                  joined({missing.begin(), missing.end()}) + ";";

    const CommandResult plain = runOn({behaviours}, work, {"later.yaml"}, through);
    if (!static_cast<bool>(succeeded(plain)))
        faults += " a plain run after it failed with \"" + errorLineOf(plain) + "\";";
    const Fingerprint after = fingerprint(work);
    // Bookkeeping is looked for only now: the run before this one failed on purpose, and what it
    // may have kept is no fault.
    std::set<std::string> kept;
    for (const auto& [path, what] : after)
        if (isBookkeeping(path))
            kept.insert(path);
    if (!kept.empty())
        faults += " the plain run left " + joined(kept, 4) + ";";
    if (const std::vector<std::string> changed = differences(sets.later, withoutSeeds(outputsIn(after)));
        !changed.empty())
        faults += " the plain run did not leave the later set: " + joined({changed.begin(), changed.end()}) + ";";
    return faults;
}

} // namespace tsvl::test
