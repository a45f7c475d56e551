/*
 * Runs the program under test with a preloaded library that makes the file system misbehave, and
 * checks what such runs leave in a folder. A StandIn becomes environment variables in
 * environmentFor; start hands them to the child, finish waits and collects its logs, and runOn
 * joins the two for the helpers below. Those lay an earlier run, break off a later one at a
 * counted rename, and compare folders by their fingerprints. The plain result and the middle
 * rename are worked out once per process and then reused.
 */
#include "generator/support/StandInRuns.h"

#include "generator/support/GeneratorRun.h"
#include "generator/support/RunFolders.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <csignal>
#include <sstream>
#include <unistd.h>

namespace tsvl::test {

namespace fs = std::filesystem;

std::vector<std::string> environmentFor(const StandIn& standIn) {
    std::vector<std::string> variables;
    std::string sanitizer = "verify_asan_link_order=0";
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text = *variable;
        // Inherited options stay in front: "detect_leaks=0" becomes
        // "detect_leaks=0:verify_asan_link_order=0", and the later ones win. An inherited
        // LD_PRELOAD or STANDIN variable is dropped, as these are set anew below and no name may
        // stand there twice.
        if (text.starts_with("ASAN_OPTIONS="))
            sanitizer = std::string(text.substr(text.find('=') + 1)) + ':' + sanitizer;
        else if (!text.starts_with("LD_PRELOAD=") && !text.starts_with("STANDIN"))
            variables.emplace_back(text);
    }
    // A fault that the stand-in plants ends the run by its signal, not by a sanitizer's report of it.
    if (standIn.behaviours.find("fault-at-rename") != std::string::npos)
        sanitizer += ":handle_segv=0:handle_sigbus=0:handle_abort=0";
    variables.push_back("ASAN_OPTIONS=" + sanitizer);
    variables.push_back(std::string("LD_PRELOAD=") + FILE_SYSTEM_STANDIN);
    variables.push_back("STANDIN=" + standIn.behaviours);
    variables.push_back("STANDIN_FILE=" + standIn.file);
    variables.push_back("STANDIN_VICTIM=" + standIn.victim);
    variables.push_back("STANDIN_SIGNAL=" + std::to_string(standIn.signal));
    variables.push_back("STANDIN_UNDO=" + standIn.undo);
    // Passed also when it is 0: renames and steps are counted from 1, so 0 matches none of them,
    // but syncfs-fails takes it for every sync.
    variables.push_back("STANDIN_AT=" + std::to_string(standIn.at));
    variables.push_back("STANDIN_STOP=" + std::to_string(standIn.stop));
    return variables;
}

pid_t start(const StandIn& standIn, const fs::path& work, const std::vector<std::string>& arguments,
            const fs::path& logs, const std::vector<std::string>& through) {
    return startProgram(work, arguments, logs / "err",
                        {.outputFile = logs / "out", .environment = environmentFor(standIn), .through = through});
}

CommandResult finish(pid_t child, const fs::path& logs) {
    // The logs are whole only once the program has ended.
    const int status = waitForStatus(child);
    return resultOf(status, readFile(logs / "out"), readFile(logs / "err"));
}

CommandResult runOn(const StandIn& standIn, const fs::path& work, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& through) {
    // Apart from `work`, so that the logs do not show up in its fingerprint. The result holds
    // their text by the time the folder is removed.
    const TempDir logs;
    return finish(start(standIn, work, arguments, logs.path(), through), logs.path());
}

// Both configurations are written before the run, so a fingerprint taken afterwards holds them
// both.
void layEarlierRun(const fs::path& work, const StandIn& standIn) {
    utils::writeFile(work / "earlier.yaml", EARLIER);
    utils::writeFile(work / "later.yaml", LATER);
    const CommandResult run = runOn(standIn, work, {"earlier.yaml"});
    EXPECT_TRUE(succeeded(run));
}

EarlierRun::EarlierRun(const StandIn& standIn) {
    // The base class has already made the folder, so path() is valid here.
    layEarlierRun(path(), standIn);
}

std::vector<std::string> quotedIn(const std::string& line, size_t from) {
    std::vector<std::string> texts;
    for (size_t open = line.find('\'', from); open != std::string::npos;) {
        const size_t close = line.find('\'', open + 1);
        // For "step 7: rename 'a' 'b'" this gives "a", then "b". Without a closing quote the
        // length is larger than what is left, so substr takes the rest of the line and the loop
        // ends.
        texts.push_back(line.substr(open + 1, close - open - 1));
        if (close == std::string::npos)
            break;
        // Starts behind the closing quote, which would otherwise be taken for the next opening
        // one.
        open = line.find('\'', close + 1);
    }
    return texts;
}

std::vector<std::string> temporariesIn(const Fingerprint& entries) {
    std::vector<std::string> found;
    for (const auto& [path, what] : entries)
        if (isTemporary(path))
            found.push_back(path);
    return found;
}

Fingerprint runsOn(const StandIn& standIn, std::string* errors) {
    const EarlierRun work(standIn);
    // The same arguments as in the last run of expectTheNextRunPutsTheEarlierSetBack, whose folder
    // is compared with this result: change both together.
    const CommandResult run = runOn(standIn, work.path(), {"later.yaml", "--trace", "trace.txt"});
    EXPECT_TRUE(succeeded(run)) << standIn.behaviours;
    if (errors)
        *errors = run.err;
    return withoutSeeds(fingerprint(work.path()));
}

const Fingerprint& plainRuns() {
    // The first call does both runs, and later ones get the same map. A failed run is therefore
    // reported only in the test that asked first.
    static const Fingerprint files = runsOn({});
    return files;
}

unsigned renamesOfARunIn(const fs::path& work, const std::string& configuration) {
    const TempDir probe;
    // The run replaces files, so it works on a copy and leaves `work` with its earlier set, ready
    // to be interrupted.
    copyInto(work, probe.path());
    const CommandResult run = runOn({"log-renames"}, probe.path(), {configuration});
    EXPECT_TRUE(succeeded(run));
    return unsigned(renamesOntoOutputsIn(run.err));
}

unsigned renamesOfALaterRun() {
    const EarlierRun work;
    return renamesOfARunIn(work.path());
}

unsigned middleRename() {
    // Rounds down: 7 renames give 3. There must be at least 2, since 1 would give 0, a rename that
    // never comes.
    static const unsigned middle = renamesOfALaterRun() / 2;
    return middle;
}

void killAtRename(const fs::path& work, unsigned at, const std::string& configuration,
                  const std::vector<std::string>& through) {
    const CommandResult ended =
        runOn({.behaviours = "fault-at-rename", .signal = SIGKILL, .at = at}, work, {configuration}, through);
    // If the run has fewer than `at` renames, it ends by itself and this fails. The assertion
    // leaves only this function, so the caller goes on.
    ASSERT_TRUE(endedBy(ended, SIGKILL)) << "at rename " << at << '\n' << ended.err;
}

void killAtTheMiddleRename(const fs::path& work, const std::vector<std::string>& through) {
    // The middle was counted in a fresh EarlierRun, so `work` must hold such a set for the number
    // to fit.
    killAtRename(work, middleRename(), "later.yaml", through);
}

fs::path recordIn(const fs::path& folder) {
    return folder / ".vigil-gen.journal";
}

Fingerprint withoutLockFiles(Fingerprint entries) {
    // Compares the last part of the path, so lock files in subfolders go too.
    std::erase_if(entries, [](const auto& entry) { return fs::path(entry.first).filename() == ".vigil-gen.lock"; });
    return entries;
}

size_t restorationsIn(const std::string& errors) {
    return countOf(errors, "restored the earlier files of ");
}

std::string lineWith(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos)
            return line;
    return {};
}

CommandResult takeTheFolders(const fs::path& work, const std::vector<std::string>& through) {
    const CommandResult run = runOn({"commit-fails"}, work, {"later.yaml"}, through);
    EXPECT_TRUE(failedWith(run, {"cannot be put in place", "Input/output error"})) << run.err;
    return run;
}

void expectTheNextRunPutsTheEarlierSetBack(const fs::path& work, const Fingerprint& before, const std::string& name,
                                           const std::vector<std::string>& through) {
    const CommandResult next = takeTheFolders(work, through);
    EXPECT_EQ(restorationsIn(next.err), 1) << name << '\n' << next.err;
    EXPECT_THAT(next.err, testing::HasSubstr("which an interrupted run had begun to replace\n")) << name;
    // Seeds and lock files count here: the earlier files must be back byte for byte, with nothing
    // beside them. `before` must have been taken while the earlier set was whole.
    EXPECT_THAT(differences(before, fingerprint(work)), testing::IsEmpty()) << name;

    const CommandResult later = runOn({}, work, {"later.yaml", "--trace", "trace.txt"}, through);
    EXPECT_TRUE(succeeded(later)) << name;
    // Nothing may be left to restore, or the run before did not finish its work.
    EXPECT_EQ(restorationsIn(later.err), 0) << name;
    const Fingerprint after = withoutSeeds(fingerprint(work));
    EXPECT_THAT(differences(plainRuns(), after), testing::IsEmpty()) << name;
    EXPECT_THAT(temporariesIn(after), testing::IsEmpty()) << name;
}

} // namespace tsvl::test
