#include "tsvl/files/CommitJournal.h"

#include "support/Command.h"
#include "support/Errors.h"
#include "support/Files.h"
#include "support/Users.h"
#include "tsvl/files/CommitRecord.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/FolderLock.h"
#include "tsvl/files/FoundRecords.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/files/Syncs.h"
#include "tsvl/files/TemporaryNames.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::IsEmpty;

const std::string RECORD = ".vigil-gen.journal";
const std::string MARK = ".commit.vigil-gen-00000000000000aa-9.tmp";

/// Two folders, "a" and "b", in which a commit has begun to replace "x" in each, which held "earlier x", and to create
/// "y" in "b", as their records say.
class BegunCommit : public test::TempDir {
public:
    BegunCommit() {
        for (const char* folder : {"a", "b"}) {
            fs::create_directory(*this / folder);
            writeFile(*this / folder / "x", std::string("earlier x in ") + folder);
            writeFile(*this / folder / temporaryOf("x"), std::string("new x in ") + folder);
        }
        writeFile(*this / "b" / temporaryOf("y"), "new y");
        std::vector<std::vector<CommitStep>> steps(2);
        steps[0] = {stepOf("a", "x", true)};
        steps[1] = {stepOf("b", "x", true), stepOf("b", "y", false)};
        CommitJournal journal(names(), {path() / "a", path() / "b"}, steps, MARK, removals);
        journal.writeRecords(temporaries);
        SyncBatch batch;
        journal.syncRecords(batch);
        EXPECT_EQ(batch.finish(), 0);
        journal.placeRecords();
    }

    [[nodiscard]] JournalNames names() const { return {RECORD, ".vigil-gen.lock", &temporaries}; }
    static std::string temporaryOf(const std::string& file) { return "." + file + ".vigil-gen-00000000000000aa-0.tmp"; }
    static std::string asideOf(const std::string& file) { return "." + file + ".vigil-gen-00000000000000aa-1.tmp"; }

    void move(const fs::path& from, const fs::path& to) const {
        ASSERT_EQ(rename((*this / from).c_str(), (*this / to).c_str()), 0) << from << " onto " << to;
    }
    void exchange(const fs::path& from, const fs::path& to) const {
        ASSERT_EQ(renameat2(AT_FDCWD, (*this / from).c_str(), AT_FDCWD, (*this / to).c_str(), RENAME_EXCHANGE), 0);
    }
    /// Every rename of the commit, as a file system that exchanges two names makes them.
    void renameAll() const {
        exchange("a" / fs::path(temporaryOf("x")), "a/x");
        exchange("b" / fs::path(temporaryOf("x")), "b/x");
        move("b" / fs::path(temporaryOf("y")), "b/y");
    }
    void commit() const {
        auto journal = CommitJournal::find(names(), path() / "a");
        ASSERT_TRUE(journal);
        journal->readOthers(/*locksKept=*/true);
        journal->markCommitted();
    }
    /// What the next run that starts from the folder `from` does with the records.
    [[nodiscard]] bool recover(const char* from = "b") const {
        auto journal = CommitJournal::find(names(), path() / from);
        if (!journal)
            return false;
        journal->readOthers(/*locksKept=*/true);
        if (journal->committed())
            journal->complete();
        else
            EXPECT_EQ(journal->undo(), "");
        return true;
    }
    /// What the folders hold, but for the temporaries that hold new content, which the clean-up of stale ones removes.
    [[nodiscard]] test::Fingerprint kept() const {
        test::Fingerprint all = test::fingerprint(path());
        std::erase_if(
            all, [](const auto& entry) { return entry.second.starts_with("new ") && entry.first.ends_with(".tmp"); });
        return all;
    }

    TemporaryNames temporaries{"vigil-gen"};
    RemovalList removals;

private:
    [[nodiscard]] CommitStep stepOf(const std::string& folder, const std::string& file, bool replaces) const {
        const auto identity = [](const fs::path& path, bool withSum) {
            struct stat status {};
            EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
            return ContentIdentity{uint64_t(status.st_size), status.st_mtim.tv_sec, uint32_t(status.st_mtim.tv_nsec),
                                   withSum ? checksumOf(test::readFile(path)) : 0};
        };
        return {file,
                temporaryOf(file),
                asideOf(file),
                replaces,
                identity(*this / folder / temporaryOf(file), true),
                replaces ? identity(*this / folder / file, false) : ContentIdentity{}};
    }
};

/// Both folders of `commit`, copied with all that `cp -a` keeps into a new folder: other inodes, the same times.
fs::path copyOf(const BegunCommit& commit) {
    const fs::path copy = commit / "copy";
    for (const char* folder : {"a", "b"}) {
        fs::create_directories(copy / folder);
        test::copyInto(commit / folder, copy / folder);
    }
    return copy;
}

TEST(CommitJournal, PutsBackTheEarlierFilesOfEveryFolderFromEveryStateOfTheCommitAlsoWhenStartedAgain) {
    // Each state that the renames pass through, on a disk that exchanges two names and on one that cannot.
    const std::pair<const char*, std::function<void(const BegunCommit&)>> states[] = {
        {"before the first rename", [](const BegunCommit&) {}},
        {"one folder exchanged", [](const BegunCommit& c) { c.exchange("a/" + c.temporaryOf("x"), "a/x"); }},
        {"every rename", [](const BegunCommit& c) { c.renameAll(); }},
        {"set aside", [](const BegunCommit& c) { c.move("b/x", "b/" + c.asideOf("x")); }},
        {"set aside and replaced",
         [](const BegunCommit& c) {
             c.move("b/x", "b/" + c.asideOf("x"));
             c.move("b/" + c.temporaryOf("x"), "b/x");
             c.move("b/" + c.temporaryOf("y"), "b/y");
         }},
        {"exchanged back",
         [](const BegunCommit& c) {
             c.exchange("a/" + c.temporaryOf("x"), "a/x");
             c.exchange("a/" + c.temporaryOf("x"), "a/x");
         }},
    };
    for (const auto& [name, reach] : states) {
        const BegunCommit commit;
        test::Fingerprint expected = commit.kept();
        const std::string records[] = {test::readFile(commit / "a" / RECORD), test::readFile(commit / "b" / RECORD)};
        expected.erase("a/" + RECORD);
        expected.erase("b/" + RECORD);
        reach(commit);
        EXPECT_TRUE(commit.recover()) << name;
        EXPECT_THAT(test::differences(expected, commit.kept()), IsEmpty()) << name;
        EXPECT_FALSE(commit.recover()) << name;

        // As if the undo had died before it removed the records.
        writeFile(commit / "a" / RECORD, records[0]);
        writeFile(commit / "b" / RECORD, records[1]);
        EXPECT_TRUE(commit.recover()) << name;
        EXPECT_THAT(test::differences(expected, commit.kept()), IsEmpty()) << name << ", undone again";
    }
}

TEST(CommitJournal, CompletesEveryFolderOnceTheMarkIsMadeAlsoInACopyOrWithSomeRecordsGone) {
    struct Case {
        const char* name;
        std::function<fs::path(const BegunCommit&)> after;
    };
    const Case cases[] = {
        {"as left", [](const BegunCommit& c) { return c.path(); }},
        {"the first record gone",
         [](const BegunCommit& c) {
             fs::remove(c / "a" / RECORD);
             return c.path();
         }},
        // A copy has other inodes, and may be on another device: only what the content is tells it.
        {"copied", [](const BegunCommit& c) { return copyOf(c); }},
    };
    for (const Case& test : cases) {
        const BegunCommit commit;
        commit.renameAll();
        commit.commit();
        const fs::path root = test.after(commit);
        auto journal = CommitJournal::find(commit.names(), root / "b");
        ASSERT_TRUE(journal) << test.name;
        journal->readOthers(true);
        EXPECT_TRUE(journal->committed()) << test.name;
        journal->complete();
        for (const char* folder : {"a", "b"}) {
            EXPECT_EQ(test::readFile(root / folder / "x"), std::string("new x in ") + folder) << test.name;
            // A folder whose record is gone keeps what held its earlier files, as stale temporaries that the next
            // clean-up removes.
            const bool recorded = std::string(test.name) != "the first record gone" || std::string(folder) == "b";
            for (const auto& [path, content] : test::fingerprint(root / folder))
                EXPECT_FALSE((recorded && path.ends_with(".tmp")) || path == RECORD)
                    << test.name << ": " << path << " stays";
        }
    }
}

TEST(CommitJournal, UndoesACopyOfTheFoldersAndRefusesAPlaceEditedSinceNamingBoth) {
    {
        const BegunCommit commit;
        commit.renameAll();
        const fs::path copy = copyOf(commit);
        auto journal = CommitJournal::find(commit.names(), copy / "a");
        ASSERT_TRUE(journal);
        journal->readOthers(true);
        EXPECT_FALSE(journal->committed());
        EXPECT_EQ(journal->undo(), "");
        EXPECT_EQ(test::readFile(copy / "a" / "x"), "earlier x in a");
        EXPECT_EQ(test::readFile(copy / "b" / "x"), "earlier x in b");
        EXPECT_FALSE(fs::exists(copy / "b" / "y"));
    }
    // Edited in place keeps its inode, and here even its size and time, as a coarse clock may: its bytes tell it from
    // what the run wrote.
    const BegunCommit commit;
    commit.renameAll();
    struct stat status {};
    ASSERT_EQ(lstat((commit / "b" / "x").c_str(), &status), 0);
    {
        std::FILE* file = std::fopen((commit / "b" / "x").c_str(), "r+");
        ASSERT_NE(file, nullptr);
        std::fputs("N", file);
        std::fclose(file);
    }
    const struct timespec times[] = {status.st_atim, status.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, (commit / "b" / "x").c_str(), times, 0), 0);
    const test::Fingerprint before = test::fingerprint(commit.path());
    auto journal = CommitJournal::find(commit.names(), commit / "a");
    ASSERT_TRUE(journal);
    journal->readOthers(true);
    EXPECT_ERROR(FileError,
                 "'" + (commit / "b" / "x").string() + "' was changed since, and its earlier content is kept in '" +
                     (commit / "b" / BegunCommit::temporaryOf("x")).string() + "', so nothing was changed",
                 (void)journal->undo());
    EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty());
}

/// Gives every file below `root` the time that a copy of whole seconds, as tar makes it, gives it.
void cutToWholeSeconds(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat status {};
        ASSERT_EQ(lstat(entry.path().c_str(), &status), 0);
        const timespec times[] = {{status.st_atim.tv_sec, 0}, {status.st_mtim.tv_sec, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
}

TEST(CommitJournal, TellsAnEarlierContentThatTheRunCouldNotReadByItsTimeAlsoInACopyOfWholeSeconds) {
    // The records of the fixture give each earlier content without its bytes, as for a file that the run could not
    // read: only its size and time tell it, and a copy of whole seconds keeps only the second of that time.
    for (const bool committed : {false, true}) {
        const BegunCommit commit;
        commit.renameAll();
        if (committed)
            commit.commit();
        const fs::path copy = copyOf(commit);
        cutToWholeSeconds(copy);
        auto journal = CommitJournal::find(commit.names(), copy / "b");
        ASSERT_TRUE(journal);
        journal->readOthers(/*locksKept=*/true);
        ASSERT_EQ(journal->committed(), committed);
        if (committed)
            journal->complete();
        else
            EXPECT_EQ(journal->undo(), "");
        for (const char* folder : {"a", "b"}) {
            EXPECT_EQ(test::readFile(copy / folder / "x"),
                      (committed ? "new x in " : "earlier x in ") + std::string(folder));
            for (const auto& [path, content] : test::fingerprint(copy / folder))
                EXPECT_FALSE(path.ends_with(".tmp") || path == RECORD) << folder << '/' << path << " stays";
        }
        EXPECT_EQ(fs::exists(copy / "b" / "y"), committed);
    }
}

TEST(CommitJournal, PutsBackAnEarlierContentThatNobodyMayReadWhereItsTimeTellsItAndElseKeepsItNamingWhere) {
    const struct passwd* other = getpwnam("nobody");
    if (geteuid() != 0 || !other)
        GTEST_SKIP() << "this test needs to be root and the user nobody, to read files as a user who may not";
    const struct passwd runner = *other;
    // The earlier and the new content of "x" have one size, and the mode 0200, which the new one took from the
    // earlier; the run could not read the earlier one, or could, as one of another user's whose mode changed since.
    // The times are those that the two contents had, and then those that a copy of them left.
    using Time = std::pair<int64_t, long>;
    struct Case {
        const char* name;
        Time earlier;
        Time written;
        Time earlierNow;
        Time writtenNow;
        bool toldApart;
        bool readByTheRun = false;
    };
    const Time start{1'700'000'000, 123'456'789};
    const Time later{1'700'000'007, 987'654'321};
    const Time sameSecond{1'700'000'000, 223'456'789};
    const Time copied{1'800'000'000, 0};
    const Case cases[] = {
        {"as the run left them", start, later, start, later, true},
        {"in one second", start, sameSecond, start, sameSecond, true},
        {"copied in whole seconds", start, later, {start.first, 0}, {later.first, 0}, true},
        {"in one second, copied in whole seconds", start, sameSecond, {start.first, 0}, {start.first, 0}, false},
        {"copied without their times", start, later, copied, copied, false},
        {"read by the run, copied in whole seconds", start, later, {start.first, 0}, {later.first, 0}, true, true},
        {"read by the run, copied without their times", start, later, copied, copied, false, true},
    };
    for (const Case& test : cases) {
        const test::TempDir work;
        const fs::path folder = work / "f";
        fs::create_directory(folder);
        const fs::path place = folder / "x";
        const fs::path temporary = folder / BegunCommit::temporaryOf("x");
        const auto setTime = [](const fs::path& path, const Time& time) {
            const timespec times[] = {{time.first, time.second}, {time.first, time.second}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
        };
        writeFile(place, "old x");
        writeFile(temporary, "new x");
        TemporaryNames temporaries{"vigil-gen"};
        RemovalList removals;
        const JournalNames names{RECORD, ".vigil-gen.lock", &temporaries};
        {
            const CommitStep step{
                "x",
                BegunCommit::temporaryOf("x"),
                BegunCommit::asideOf("x"),
                true,
                {5, test.written.first, uint32_t(test.written.second), checksumOf("new x")},
                {5, test.earlier.first, uint32_t(test.earlier.second), test.readByTheRun ? checksumOf("old x") : 0}};
            CommitJournal journal(names, {folder}, {{step}}, MARK, removals);
            journal.writeRecords(temporaries);
            SyncBatch batch;
            journal.syncRecords(batch);
            ASSERT_EQ(batch.finish(), 0);
            journal.placeRecords();
        }
        ASSERT_EQ(renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE), 0);
        setTime(place, test.writtenNow);
        setTime(temporary, test.earlierNow);
        for (const fs::path& path : {work.path(), folder, folder / RECORD, place, temporary})
            ASSERT_EQ(lchown(path.c_str(), runner.pw_uid, runner.pw_gid), 0) << path;
        for (const fs::path& path : {place, temporary})
            ASSERT_EQ(chmod(path.c_str(), 0200), 0) << path;

        const std::string told = test::asUser({runner.pw_uid, runner.pw_gid}, [&] {
            auto journal = CommitJournal::find(names, folder);
            if (!journal)
                return std::string("no record");
            journal->readOthers(/*locksKept=*/true);
            return journal->undo() + journal->kept();
        });
        EXPECT_FALSE(fs::exists(folder / RECORD)) << test.name;
        if (test.toldApart) {
            EXPECT_EQ(told, "") << test.name;
            EXPECT_EQ(test::readFile(place), "old x") << test.name;
            EXPECT_FALSE(fs::exists(temporary)) << test.name;
            continue;
        }
        // Either may be either: both stay, what may hold the earlier content under a name of its own, which is named.
        const fs::path kept = folder / TemporaryNames::keptName(temporary.filename().string());
        EXPECT_EQ(told, "'" + kept.string() + "' is kept, as it may hold the earlier content of '" + place.string() +
                            "', which neither its bytes nor its time tell")
            << test.name;
        EXPECT_EQ(test::readFile(place), "new x") << test.name;
        EXPECT_EQ(test::readFile(kept), "old x") << test.name;
        EXPECT_FALSE(fs::exists(temporary)) << test.name;
    }
}

/// Places in `folder` the record of a commit of `step` alone, as a run does before its first rename, and leaves it
/// there, as a kill does.
void recordCommitOf(const fs::path& folder, const CommitStep& step, TemporaryNames& temporaries,
                    RemovalList& removals) {
    CommitJournal journal({RECORD, ".vigil-gen.lock", &temporaries}, {folder}, {{step}}, MARK, removals);
    journal.writeRecords(temporaries);
    SyncBatch batch;
    journal.syncRecords(batch);
    ASSERT_EQ(batch.finish(), 0);
    journal.placeRecords();
}

/// A run that writes another file into `folder`, telling through `events`: it deals with the commit that it finds
/// there, and removes the stale temporaries.
void runInto(const fs::path& folder, const OutputSet::Events& events) {
    OutputSet outputs("vigil-gen");
    outputs.setEvents(events);
    outputs.add(folder / "z", {"vhdl/path", "f/"});
    outputs.check();
    writeFile(outputs, folder / "z", "z");
    outputs.commit();
}

TEST(CommitJournal, WhatAnUndoKeepsOutlivesTheCleanUpsOfLaterRunsAlsoWhereThatUndoEndedBeforeItsRecordsWent) {
    // The run could not read the earlier "x", and a copy kept no time: a name of the earlier content's size may hold
    // it. It is kept beside another content in the place, and so is each where both names may hold it.
    struct Case {
        const char* name;
        std::string place;
        std::vector<std::string> holders;
    };
    const Case cases[] = {
        {"beside another content in its place", "the user's x", {"old x"}},
        {"both names of the earlier content's size", "new x", {"old x", "old X"}},
    };
    for (const Case& test : cases) {
        const test::TempDir work;
        const fs::path folder = work / "f";
        fs::create_directory(folder);
        writeFile(folder / "x", test.place);
        const std::string holders[] = {BegunCommit::temporaryOf("x"), BegunCommit::asideOf("x")};
        std::string told;
        for (size_t i = 0; i < test.holders.size(); ++i) {
            writeFile(folder / holders[i], test.holders[i]);
            told += std::string(i == 0 ? "" : "; ") + "'" + (folder / TemporaryNames::keptName(holders[i])).string() +
                    "' is kept, as it may hold the earlier content of '" + (folder / "x").string() +
                    "', which neither its bytes nor its time tell";
        }
        TemporaryNames temporaries{"vigil-gen"};
        RemovalList removals;
        recordCommitOf(
            folder,
            {"x", holders[0], holders[1], true, {5, 1'700'000'007, 0, checksumOf("new x")}, {5, 1'700'000'000, 0, 0}},
            temporaries, removals);
        const std::string record = test::readFile(folder / RECORD);
        // Each run writes another file there, and removes the stale temporaries that it finds.
        const auto run = [&] {
            std::string kept;
            OutputSet::Events events;
            events.onKept = [&](const std::string& what) { kept += what; };
            runInto(folder, events);
            return kept;
        };
        EXPECT_EQ(run(), told) << test.name;
        EXPECT_EQ(run(), "") << test.name;
        // As if that undo had ended once it had kept them, before its records went: the next run finds where.
        writeFile(folder / RECORD, record);
        EXPECT_EQ(run(), told) << test.name << ", the records left";
        EXPECT_EQ(run(), "") << test.name << ", the records left";
        EXPECT_EQ(test::readFile(folder / "x"), test.place) << test.name;
        for (size_t i = 0; i < test.holders.size(); ++i)
            EXPECT_EQ(test::readFile(folder / TemporaryNames::keptName(holders[i])), test.holders[i]) << test.name;
        for (const auto& [name, content] : test::fingerprint(folder))
            EXPECT_FALSE(temporaries.matches(name) || name == RECORD) << test.name << ": " << name << " stays";
    }
}

TEST(CommitJournal, AFileOfAnotherUnderANameOfTheCommitIsKeptWhereTheEarlierContentIsSafeAndOutlivesLaterRuns) {
    // Somebody's file under the temporary or the aside name of "x": the undo has the earlier content in the place or
    // under the other name, and the completion has no need of it. Each is kept where the run meets it, and where a run
    // that kept it ended before its records went, as a kill or a power cut leaves it: renamed, or, through a link,
    // under both names.
    const std::string theirs = "their own file";
    struct Case {
        const char* name;
        bool marked;
        std::string place;
        std::string holders[2];
        /// The name that holds their file.
        size_t at;
        std::string after;
        /// Met only as a completion leaves it once it kept the file, and then removed the earlier content.
        bool onlyKept = false;
    };
    const Case cases[] = {
        {"an undo, in the temporary", false, "old x", {"theirs", ""}, 0, "old x"},
        {"an undo, in the aside name", false, "new x", {"old x", "theirs"}, 1, "old x"},
        {"a completion, in the temporary", true, "new x", {"theirs", "old x"}, 0, "new x"},
        {"a completion, in the aside name", true, "new x", {"old x", "theirs"}, 1, "new x"},
        // Only the files tell that this completion had begun: what it kept counts as nothing an undo kept.
        {"a completion whose mark was lost once the earlier content went",
         false,
         "new x",
         {"theirs", ""},
         0,
         "new x",
         true},
    };
    for (const Case& test : cases) {
        for (const std::string left : {"", ", kept before", ", linked as kept"}) {
            if (test.onlyKept && left != ", kept before")
                continue;
            const std::string name = test.name + left;
            const test::TempDir work;
            const fs::path folder = work / "f";
            fs::create_directory(folder);
            writeFile(folder / "x", test.place);
            const std::string holders[] = {BegunCommit::temporaryOf("x"), BegunCommit::asideOf("x")};
            const fs::path kept = folder / TemporaryNames::keptName(holders[test.at]);
            for (size_t i = 0; i < 2; ++i)
                if (!test.holders[i].empty())
                    writeFile(folder / holders[i], test.holders[i] == "theirs" ? theirs : test.holders[i]);
            TemporaryNames temporaries{"vigil-gen"};
            RemovalList removals;
            recordCommitOf(folder,
                           {"x",
                            holders[0],
                            holders[1],
                            true,
                            {5, 1'700'000'007, 0, checksumOf("new x")},
                            {5, 1'700'000'000, 0, checksumOf("old x")}},
                           temporaries, removals);
            if (test.marked)
                writeFile(folder / MARK, "");
            if (!left.empty()) {
                ASSERT_EQ(link((folder / holders[test.at]).c_str(), kept.c_str()), 0);
                if (left == ", kept before")
                    fs::remove(folder / holders[test.at]);
            }
            // Each run writes another file there, and removes the stale temporaries that it finds.
            const auto run = [&] {
                std::string told;
                OutputSet::Events events;
                events.onKept = [&](const std::string& what) { told += "may hold: " + what; };
                events.onKeptOther = [&](const std::string& what) { told += what; };
                runInto(folder, events);
                return told;
            };
            EXPECT_EQ(run(), "'" + kept.string() +
                                 "' is kept, as it holds a file that is neither the earlier nor the new content of '" +
                                 (folder / "x").string() + "'")
                << name;
            EXPECT_EQ(run(), "") << name;
            EXPECT_EQ(fs::exists(kept) ? test::readFile(kept) : "gone", theirs) << name;
            EXPECT_EQ(test::readFile(folder / "x"), test.after) << name;
            for (const auto& [file, content] : test::fingerprint(folder))
                EXPECT_FALSE(temporaries.matches(file) || file == RECORD) << name << ": " << file << " stays";
        }
    }
}

TEST(CommitJournal, ACompletionThatCannotKeepAFileOfAnotherStopsWithItsRecordsAndTheNextRunKeepsIt) {
    const BegunCommit commit;
    commit.renameAll();
    commit.commit();
    const fs::path theirs = commit / "b" / BegunCommit::asideOf("x");
    const fs::path kept = commit / "b" / TemporaryNames::keptName(BegunCommit::asideOf("x"));
    writeFile(theirs, "theirs");
    fs::create_directory(kept);
    auto journal = CommitJournal::find(commit.names(), commit / "a");
    ASSERT_TRUE(journal);
    journal->readOthers(/*locksKept=*/true);
    ASSERT_TRUE(journal->committed());
    EXPECT_ERROR(FileError,
                 "cannot remove the record '" + (commit / "b" / RECORD).string() + "' of a commit: '" +
                     theirs.string() + "', which holds a file that is neither the earlier nor the new content of '" +
                     (commit / "b" / "x").string() + "', cannot be kept as '" + kept.string() + "' (File exists)",
                 journal->complete());
    for (const char* folder : {"a", "b"})
        EXPECT_TRUE(fs::exists(commit / folder / RECORD)) << folder;
    EXPECT_TRUE(fs::exists(commit / "a" / MARK));
    EXPECT_EQ(test::readFile(theirs), "theirs");

    fs::remove(kept);
    EXPECT_TRUE(commit.recover("a"));
    EXPECT_FALSE(fs::exists(commit / "a" / MARK));
    EXPECT_FALSE(fs::exists(theirs));
    EXPECT_EQ(fs::is_regular_file(kept) ? test::readFile(kept) : "gone", "theirs");
}

TEST(CommitJournal, AnUndoKeepsAHolderOfAnotherContentWhereNoOtherFileHoldsTheEarlierContent) {
    // Killed once "b/x" was set aside, and the file that holds it changed since into one that is neither of its
    // contents: it may be the only copy of what the user had there.
    const BegunCommit commit;
    const fs::path holder = commit / "b" / BegunCommit::asideOf("x");
    commit.move("b/x", holder.lexically_relative(commit.path()));
    writeFile(holder, "neither the earlier nor the new x");
    const test::Fingerprint before = test::fingerprint(commit.path());
    auto journal = CommitJournal::find(commit.names(), commit / "a");
    ASSERT_TRUE(journal);
    journal->readOthers(/*locksKept=*/true);
    std::string told;
    try {
        told = journal->undo();
    } catch (const FileError& error) {
        told = error.what();
    }
    // It stays with the records that name it, and is named.
    EXPECT_THAT(told, HasSubstr("'" + holder.string() + "'"));
    EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty());
}

TEST(CommitJournal, ARecordOrAMarkThatOthersThanItsOwnerMayWriteIsRefusedNamingIt) {
    struct Case {
        const char* name;
        std::string file;
        mode_t mode;
    };
    const Case cases[] = {
        {"a record that its group may write", "b/" + RECORD, 0664},
        {"a record that anyone may write", "b/" + RECORD, 0646},
        {"a mark that its group may write", "a/" + MARK, 0620},
    };
    for (const Case& test : cases) {
        const BegunCommit commit;
        commit.renameAll();
        commit.commit();
        ASSERT_EQ(chmod((commit / test.file).c_str(), test.mode), 0);
        const test::Fingerprint before = test::fingerprint(commit.path());
        EXPECT_ERROR(FileError, "'" + (commit / test.file).string() + "': others than its owner may write it",
                     commit.recover("a"))
            << test.name;
        EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty()) << test.name;
    }
}

TEST(CommitJournal, ARecordThatCannotBeObeyedInFullIsRefusedNamingItAndNothingIsTouched) {
    struct Case {
        const char* name;
        std::function<std::string(const BegunCommit&)> record;
        std::string complaint;
    };
    const auto changed = [](const BegunCommit& c, const std::function<void(CommitRecord&)>& change) {
        CommitRecord record = CommitRecord::decode(test::readFile(c / "b" / RECORD));
        change(record);
        return record.encode();
    };
    const Case cases[] = {
        {"cut short",
         [](const BegunCommit& c) {
             const std::string whole = test::readFile(c / "b" / RECORD);
             return whole.substr(0, whole.size() / 2);
         },
         "it is cut short or damaged, so nothing was changed"},
        {"a changed byte",
         [](const BegunCommit& c) {
             std::string whole = test::readFile(c / "b" / RECORD);
             whole[whole.size() / 2] ^= 0x20;
             return whole;
         },
         "it is cut short or damaged, so nothing was changed"},
        // Whole, but it would move files that no run writes.
        {"a path",
         [&](const BegunCommit& c) { return changed(c, [](CommitRecord& r) { r.steps[1].place = "../a/x"; }); },
         "it names a file that no run writes, '../a/x', so nothing was changed"},
        {"no temporary",
         [&](const BegunCommit& c) { return changed(c, [](CommitRecord& r) { r.steps[0].temporary = "c"; }); },
         "it names a file that no run writes, 'c', so nothing was changed"},
        {"a holder out of the folder",
         [&](const BegunCommit& c) {
             return changed(c, [](CommitRecord& r) {
                 r.steps[0].aside = "../../elsewhere/.stolen.vigil-gen-0123456789abcdef-1.tmp";
             });
         },
         "it names a file that no run writes, '../../elsewhere/.stolen.vigil-gen-0123456789abcdef-1.tmp', so "
         "nothing was changed"},
        {"another commit",
         [&](const BegunCommit& c) {
             return changed(c, [](CommitRecord& r) { r.mark = ".commit.vigil-gen-00000000000000bb-0.tmp"; });
         },
         "it is of another commit than the record '"},
    };
    for (const Case& test : cases) {
        const BegunCommit commit;
        commit.renameAll();
        writeFile(commit / "b" / RECORD, test.record(commit));
        const test::Fingerprint before = test::fingerprint(commit.path());
        try {
            auto journal = CommitJournal::find(commit.names(), commit / "a");
            ASSERT_TRUE(journal);
            journal->readOthers(true);
            (void)journal->undo();
            ADD_FAILURE() << test.name << " was obeyed";
        } catch (const FileError& error) {
            EXPECT_THAT(error.what(),
                        HasSubstr("its record '" + (commit / "b" / RECORD).string() + "': " + test.complaint))
                << test.name;
        }
        EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty()) << test.name;
    }
}

TEST(CommitJournal, ARecordOfAnotherUserIsObeyedOnlyWhereThatUserCouldHaveMovedTheFiles) {
    const struct passwd* other = getpwnam("nobody");
    if (geteuid() != 0 || !other)
        GTEST_SKIP() << "this test needs to be root and the user nobody, to give a record to another user";
    const uid_t nobody = other->pw_uid;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        bool obeyed;
    };
    const Case cases[] = {
        {"a sticky folder of another", 01777, 0, false},
        {"a sticky folder of the record's writer", 01777, nobody, true},
        {"a folder that is not sticky", 0777, 0, true},
    };
    for (const Case& test : cases) {
        const BegunCommit commit;
        commit.renameAll();
        for (const char* folder : {"a", "b"}) {
            ASSERT_EQ(chown((commit / folder / RECORD).c_str(), nobody, nobody), 0);
            ASSERT_EQ(chown((commit / folder).c_str(), test.folderOwner, test.folderOwner), 0);
            ASSERT_EQ(chmod((commit / folder).c_str(), test.folderMode), 0);
        }
        const test::Fingerprint before = test::fingerprint(commit.path());
        if (test.obeyed) {
            EXPECT_TRUE(commit.recover()) << test.name;
            EXPECT_EQ(test::readFile(commit / "a" / "x"), "earlier x in a") << test.name;
            continue;
        }
        EXPECT_ERROR(FileError,
                     "its record '" + (commit / "a" / RECORD).string() + "': it belongs to the user 'nobody' (uid " +
                         std::to_string(nobody) + ")",
                     (void)CommitJournal::find(commit.names(), commit / "a"))
            << test.name;
        EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty()) << test.name;
    }
}

TEST(CommitJournal, AMarkOrARecordOfAnotherOwnerThanTheRecordsIsNoPartOfTheirCommit) {
    const struct passwd* other = getpwnam("nobody");
    if (geteuid() != 0 || !other)
        GTEST_SKIP() << "this test needs to be root and the user nobody, to give a mark or a record to another user";
    const uid_t nobody = other->pw_uid;
    // The folders are not sticky: only whose a file is tells it from the commit's.
    {
        const BegunCommit commit;
        commit.renameAll();
        commit.commit();
        ASSERT_EQ(lchown((commit / "a" / MARK).c_str(), nobody, nobody), 0);
        const test::Fingerprint before = test::fingerprint(commit.path());
        for (const char* from : {"a", "b"})
            EXPECT_ERROR(FileError,
                         "its mark '" + (commit / "a" / MARK).string() + "': it belongs to the user 'nobody' (uid " +
                             std::to_string(nobody) + "), and the record '" + (commit / from / RECORD).string() +
                             "' to the user 'root'",
                         commit.recover(from))
                << "from " << from;
        EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty());
    }
    // Whether a folder holds a part of the commit, as a run that met it in the other folder tells it, to lock it too:
    // "b" by its record, "a", the first, by its record or its mark.
    struct Case {
        const char* name;
        const char* asked;
        std::function<void(const BegunCommit&)> change;
        bool part;
    };
    const auto giveToNobody = [&](const fs::path& path) { ASSERT_EQ(lchown(path.c_str(), nobody, nobody), 0); };
    const Case cases[] = {
        {"its record", "b", [](const BegunCommit&) {}, true},
        {"its record, of another owner", "b", [&](const BegunCommit& c) { giveToNobody(c / "b" / RECORD); }, false},
        {"the mark alone", "a", [](const BegunCommit& c) { fs::remove(c / "a" / RECORD); }, true},
        {"the mark alone, of another owner", "a",
         [&](const BegunCommit& c) {
             fs::remove(c / "a" / RECORD);
             giveToNobody(c / "a" / MARK);
         },
         false},
    };
    for (const Case& test : cases) {
        const BegunCommit commit;
        commit.renameAll();
        commit.commit();
        test.change(commit);
        auto journal = CommitJournal::find(commit.names(), commit / (test.asked == std::string("a") ? "b" : "a"));
        ASSERT_TRUE(journal) << test.name;
        EXPECT_EQ(journal->mayHoldPartIn(commit / test.asked), test.part) << test.name;
    }
}

TEST(CommitJournal, AnInterruptedCommitOneOfWhoseFoldersCannotBeLockedIsLeftWholeAndTheFolderNamed) {
    // A set that writes only into "a" meets the records there, whose commit spans "b" too, which is a file now.
    const BegunCommit commit;
    commit.renameAll();
    fs::rename(commit / "b", commit / "b.moved");
    writeFile(commit / "b", "no folder");
    const test::Fingerprint before = test::fingerprint(commit.path());
    {
        OutputSet outputs("vigil-gen");
        outputs.add(commit / "a" / "z", {"vhdl/path", "a/"});
        outputs.check();
        writeFile(outputs, commit / "a" / "z", "z");
        EXPECT_ERROR(FileError,
                     "cannot put back or keep the files of an interrupted run, one of whose folders is '" +
                         (commit / "b").string() + "'",
                     outputs.commit());
    }
    EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty());
}

/// Rewrites the record of each of `folders` in `commit` through `change`.
void rewriteRecords(const BegunCommit& commit, std::initializer_list<const char*> folders,
                    const std::function<void(CommitRecord&)>& change) {
    for (const char* folder : folders) {
        CommitRecord record = CommitRecord::decode(test::readFile(commit / folder / RECORD));
        change(record);
        writeFile(commit / folder / RECORD, record.encode());
    }
}

TEST(CommitJournal, AnInterruptedCommitOneOfWhoseFoldersIsHeldKeepsWhatEachOtherFolderHoldsAlsoWithoutItsRecord) {
    // The commit spans "c" too, which another run holds; "b", whose record was lost, holds the only copy of its
    // earlier "x", under the name of a temporary.
    const BegunCommit commit;
    commit.renameAll();
    rewriteRecords(commit, {"a"}, [](CommitRecord& r) { r.folders = {".", "../b", "../c"}; });
    CommitRecord third = CommitRecord::decode(test::readFile(commit / "a" / RECORD));
    third.folders = {"../a", "../b", "."};
    third.steps.clear();
    fs::create_directory(commit / "c");
    writeFile(commit / "c" / RECORD, third.encode());
    fs::remove(commit / "b" / RECORD);
    const FolderLock another(commit / "c", ".vigil-gen.lock", {});
    ASSERT_TRUE(another.held());
    const test::Fingerprint before = test::fingerprint(commit.path());
    {
        // A run into "a" and "b" meets the commit in "a", and leaves it for later.
        OutputSet outputs("vigil-gen");
        outputs.add(commit / "a" / "z", {"vhdl/path", "a/"});
        outputs.add(commit / "b" / "z", {"vhdl/path", "b/"});
        outputs.check();
        writeFile(outputs, commit / "a" / "z", "z");
        writeFile(outputs, commit / "b" / "z", "z");
    }
    EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty());
}

TEST(CommitJournal, AFolderThatACompletionLocksAndThatHoldsTheRecordsOfAnotherCommitKeepsItsFiles) {
    // "a" and "b" hold the records of a commit killed among its renames. Another commit, of "c" and, first, one of
    // those two, which holds its mark but no longer its record, is to be completed: a run into "c" locks that one too,
    // and is done with it before it would come to it among its own folders.
    const BegunCommit commit;
    commit.renameAll();
    fs::path first;
    fs::path last;
    for (int i = 0; i < 100 && first.empty(); ++i) {
        last = commit / ("c" + std::to_string(i));
        fs::create_directory(last);
        for (const char* folder : {"a", "b"})
            if (first.empty() && identityOfPlace(commit / folder) < identityOfPlace(last))
                first = commit / folder;
    }
    ASSERT_FALSE(first.empty());
    CommitRecord other = CommitRecord::decode(test::readFile(commit / "a" / RECORD));
    other.folders = {first.lexically_relative(last).string(), "."};
    other.mark = ".commit.vigil-gen-00000000000000bb-0.tmp";
    other.steps.clear();
    writeFile(last / RECORD, other.encode());
    writeFile(first / other.mark, "");
    {
        OutputSet outputs("vigil-gen");
        outputs.add(last / "z", {"vhdl/path", "c/"});
        outputs.check();
        writeFile(outputs, last / "z", "z");
    }
    EXPECT_FALSE(fs::exists(first / other.mark));
    // The commit of "a" and "b" is left whole for the run that meets it.
    EXPECT_TRUE(commit.recover("a"));
    for (const char* folder : {"a", "b"})
        EXPECT_EQ(test::readFile(commit / folder / "x"), std::string("earlier x in ") + folder);
}

/// What a run that keeps no locks does with the records of `commit`, which name a run: with a `complaint`, refuses
/// them, saying that they were written by that run, which is under way rather than interrupted; without one, puts the
/// set back.
void expectJudgedWithoutLocks(const BegunCommit& commit, const std::string& name, const std::string& complaint) {
    auto journal = CommitJournal::find(commit.names(), commit / "a");
    ASSERT_TRUE(journal) << name;
    if (complaint.empty()) {
        journal->readOthers(/*locksKept=*/false);
        EXPECT_EQ(journal->undo(), "") << name;
        EXPECT_EQ(test::readFile(commit / "a" / "x"), "earlier x in a") << name;
        return;
    }
    EXPECT_ERROR(FileError,
                 "cannot write into '" + (commit / "a").string() +
                     "' while a run that may still be under way puts its files there: its record '" +
                     (commit / "a" / RECORD).string() + "': it was written by " + complaint,
                 journal->readOthers(/*locksKept=*/false))
        << name;
}

TEST(CommitJournal, WhereNoLocksAreKeptARecordOfARunThatLivesIsRefusedAndOneOfAGoneRunObeyed) {
    struct Case {
        const char* name;
        std::function<void(RunIdentity&)> change;
        std::string complaint;
    };
    const Case cases[] = {
        {"this process", [](RunIdentity&) {},
         "the run of process " + std::to_string(getpid()) + ", which is still under way"},
        {"another host", [](RunIdentity& run) { run.host += "-other"; }, "a run on the host '"},
        {"another process namespace", [](RunIdentity& run) { run.processNamespace = "pid:[1]"; },
         "a run in another process namespace, which may still be under way"},
        {"a process that started at another time", [](RunIdentity& run) { run.started += 1; }, ""},
        {"before the last boot", [](RunIdentity& run) { run.boot = "00000000-0000-0000-0000-000000000000"; }, ""},
    };
    for (const Case& test : cases) {
        const BegunCommit commit;
        commit.renameAll();
        rewriteRecords(commit, {"a", "b"}, [&](CommitRecord& record) { test.change(record.run); });
        expectJudgedWithoutLocks(commit, test.name, test.complaint);
    }
}

TEST(CommitJournal, RecordsThatAgreeWithEachOtherYetNameAMarkOrFoldersNoCommitHasAreRefused) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> rewritten;
        std::function<void(CommitRecord&)> change;
        const char* refused;
        std::string complaint;
    };
    const std::string outside = "../outside/.commit.vigil-gen-00000000000000bb-0.tmp";
    const Case cases[] = {
        // The mark stands, so the set counts as committed, and its completion would remove it.
        {"a mark out of the first folder",
         {"a", "b"},
         [&](CommitRecord& r) { r.mark = outside; },
         "a",
         "it names a file that no run writes, '" + outside + "', so nothing was changed"},
        {"a mark that is a file of the user's",
         {"a", "b"},
         [](CommitRecord& r) { r.mark = "notes"; },
         "a",
         "it names a file that no run writes, 'notes', so nothing was changed"},
        // The same mark, but another set of folders, or another first one, which holds the mark.
        {"a folder more",
         {"b"},
         [](CommitRecord& r) {
             r.folders = {"../a", ".", "../c"};
         },
         "b",
         "it is of another commit than the record '"},
        {"another first folder",
         {"b"},
         [](CommitRecord& r) {
             r.folders = {".", "../a"};
         },
         "b",
         "it is of another commit than the record '"},
        // The same mark and folders, but on disks that the other record does not name.
        {"other disks",
         {"b"},
         [](CommitRecord& r) {
             r.disks = {{0x58465342, 1, 2}, {0x58465342, 3, 4}};
         },
         "b",
         "it is of another commit than the record '"},
    };
    for (const Case& test : cases) {
        const BegunCommit commit;
        commit.renameAll();
        fs::create_directories(commit / "outside");
        fs::create_directories(commit / "c");
        writeFile(commit / "outside" / fs::path(outside).filename(), "");
        writeFile(commit / "a" / "notes", "the user's");
        rewriteRecords(commit, test.rewritten, test.change);
        const test::Fingerprint before = test::fingerprint(commit.path());
        EXPECT_ERROR(FileError, "its record '" + (commit / test.refused / RECORD).string() + "': " + test.complaint,
                     commit.recover("a"))
            << test.name;
        EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty()) << test.name;
    }
}

TEST(CommitJournal, RecordsThatCannotAllBePlacedLeaveNoneStanding) {
    const test::TempDir work;
    fs::create_directories(work / "a");
    fs::create_directories(work / "b");
    TemporaryNames temporaries("vigil-gen");
    RemovalList removals;
    CommitJournal journal({RECORD, ".vigil-gen.lock", &temporaries}, {work / "a", work / "b"}, {{}, {}}, MARK,
                          removals);
    journal.writeRecords(temporaries);
    SyncBatch batch;
    journal.syncRecords(batch);
    ASSERT_EQ(batch.finish(), 0);
    // Another run's record, which took the place of this one's in the second folder meanwhile.
    writeFile(work / "b" / RECORD, "theirs");
    EXPECT_ERROR(FileError, "cannot write the record '" + (work / "b" / RECORD).string() + "' of the commit",
                 journal.placeRecords());
    EXPECT_FALSE(fs::exists(work / "a" / RECORD));
    EXPECT_EQ(test::readFile(work / "b" / RECORD), "theirs");
}

/// Tells the records removed from the folders that it watches, in the order in which they went.
class RecordRemovals {
public:
    explicit RecordRemovals(std::initializer_list<fs::path> folders) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(m_fd, 0);
        for (const fs::path& folder : folders)
            m_folders[inotify_add_watch(m_fd, folder.c_str(), IN_DELETE)] = folder;
    }
    ~RecordRemovals() { ::close(m_fd); }
    RecordRemovals(const RecordRemovals&) = delete;
    RecordRemovals& operator=(const RecordRemovals&) = delete;

    /// The folders whose records went since the last call.
    [[nodiscard]] std::vector<fs::path> folders() const {
        std::vector<fs::path> removed;
        alignas(inotify_event) char events[4096];
        for (ssize_t size = 0; (size = read(m_fd, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && event->name == RECORD)
                    removed.push_back(m_folders.at(event->wd));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return removed;
    }

private:
    int m_fd;
    std::map<int, fs::path> m_folders;
};

TEST(CommitJournal, RecordsGoFromTheLastFolderToTheFirstWhenThePlacementFailsAndInAnUndoOrACompletion) {
    // What a kill leaves of them then is the records of the first folders, which the next run obeys.
    {
        const test::TempDir work;
        for (const char* folder : {"a", "b", "c"})
            fs::create_directories(work / folder);
        TemporaryNames temporaries("vigil-gen");
        RemovalList removals;
        CommitJournal journal({RECORD, ".vigil-gen.lock", &temporaries}, {work / "a", work / "b", work / "c"},
                              {{}, {}, {}}, MARK, removals);
        journal.writeRecords(temporaries);
        SyncBatch batch;
        journal.syncRecords(batch);
        ASSERT_EQ(batch.finish(), 0);
        writeFile(work / "c" / RECORD, "theirs");
        const RecordRemovals removed({work / "a", work / "b", work / "c"});
        EXPECT_THROW(journal.placeRecords(), FileError);
        EXPECT_EQ(removed.folders(), (std::vector<fs::path>{work / "b", work / "a"})) << "a placement that fails";
    }
    for (const bool committed : {false, true}) {
        const BegunCommit commit;
        commit.renameAll();
        if (committed)
            commit.commit();
        const RecordRemovals removed({commit / "a", commit / "b"});
        EXPECT_TRUE(commit.recover("a"));
        EXPECT_EQ(removed.folders(), (std::vector<fs::path>{commit / "b", commit / "a"}))
            << (committed ? "a completion" : "an undo");
    }
}

TEST(CommitJournal, ACompletionThatStopsKeepsTheFirstFoldersRecordAndWhatIsNotTheCommitsForTheNextRun) {
    const BegunCommit commit;
    commit.renameAll();
    commit.commit();
    // A file of another under the name that a step would set the earlier "x" aside under.
    const fs::path theirs = commit / "b" / BegunCommit::asideOf("x");
    writeFile(theirs, "theirs");
    auto journal = CommitJournal::find(commit.names(), commit / "b");
    ASSERT_TRUE(journal);
    journal->readOthers(/*locksKept=*/true);
    ASSERT_TRUE(journal->committed());
    // The second folder's record cannot be removed.
    const std::string record = test::readFile(commit / "b" / RECORD);
    fs::remove(commit / "b" / RECORD);
    fs::create_directories(commit / "b" / RECORD / "in the way");
    EXPECT_THROW(journal->complete(), FileError);
    EXPECT_EQ(test::readFile(commit / "a" / MARK), "");
    ASSERT_TRUE(fs::exists(commit / "a" / RECORD));

    // The next run completes the set from the first folder.
    fs::remove_all(commit / "b" / RECORD);
    writeFile(commit / "b" / RECORD, record);
    EXPECT_TRUE(commit.recover("a"));
    for (const char* folder : {"a", "b"})
        EXPECT_EQ(test::readFile(commit / folder / "x"), std::string("new x in ") + folder);
    EXPECT_EQ(test::readFile(commit / "b" / "y"), "new y");
    EXPECT_FALSE(fs::exists(commit / "a" / MARK));
    // Under a name of its own, which no clean-up takes once the records are gone.
    const fs::path kept = commit / "b" / TemporaryNames::keptName(BegunCommit::asideOf("x"));
    EXPECT_FALSE(fs::exists(theirs));
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(test::readFile(kept), "theirs");
}

} // namespace
} // namespace tsvl::utils
