#include "tsvl/files/CommitRecord.h"

#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/TemporaryNames.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;
using testing::IsEmpty;

const std::string RECORD = ".vigil-gen.journal";

struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

/// A folder in which a commit has begun to replace "a", which held "earlier", and to create "b", as its record says.
class BegunCommit : public test::TempDir {
public:
    BegunCommit() {
        writeFile(*this / "a", "earlier");
        writeFile(*this / temporaryOfA, "new a");
        writeFile(*this / temporaryOfB, "new b");
        const struct stat newA = statusOf(*this / temporaryOfA);
        const struct stat newB = statusOf(*this / temporaryOfB);
        steps = {{"a", temporaryOfA, asideOfA, true, newA.st_dev, newA.st_ino},
                 {"b", temporaryOfB, asideOfB, false, newB.st_dev, newB.st_ino}};
        record.write(steps, names);
    }

    void move(const std::string& from, const std::string& to) const {
        ASSERT_EQ(rename((*this / from).c_str(), (*this / to).c_str()), 0) << from << " onto " << to;
    }
    void exchange(const std::string& from, const std::string& to) const {
        ASSERT_EQ(renameat2(AT_FDCWD, (*this / from).c_str(), AT_FDCWD, (*this / to).c_str(), RENAME_EXCHANGE), 0);
    }
    /// What the folder holds, but for the temporaries that hold new content, which the clean-up of stale ones removes.
    [[nodiscard]] test::Fingerprint kept() const {
        test::Fingerprint all = test::fingerprint(path());
        std::erase_if(all, [](const auto& entry) { return entry.second.starts_with("new "); });
        return all;
    }

    TemporaryNames names{"vigil-gen"};
    const std::string temporaryOfA = ".a.vigil-gen-00000000000000aa-0.tmp";
    const std::string asideOfA = ".a.vigil-gen-00000000000000aa-1.tmp";
    const std::string temporaryOfB = ".b.vigil-gen-00000000000000aa-2.tmp";
    const std::string asideOfB = ".b.vigil-gen-00000000000000aa-3.tmp";
    std::vector<CommitStep> steps;
    CommitRecord record{path(), RECORD};
};

TEST(CommitRecord, KeepsNamesOfAnyBytes) {
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += char(c);
    const std::vector<CommitStep> steps = {
        {"a\nb", ".a\nb.t-1-0.tmp", "", true, 7, 123456789012},
        {every, " 12 ", "end 0000000000000000\n", false, 0, 0},
    };
    EXPECT_EQ(CommitRecord::decode(CommitRecord::encode(steps)), steps);
    EXPECT_THAT(CommitRecord::decode(CommitRecord::encode({})), IsEmpty());
}

TEST(CommitRecord, RefusesEveryRecordCutShortOrChangedInOneByte) {
    const std::string whole = CommitRecord::encode(
        {{"a\n", ".a.t-1-0.tmp", ".a.t-1-1.tmp", true, 1, 2}, {"b", ".b.t-1-2.tmp", ".b.t-1-3.tmp", false, 1, 3}});
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_THROW((void)CommitRecord::decode(whole.substr(0, size)), std::runtime_error) << size;
    for (size_t at = 0; at < whole.size(); ++at) {
        std::string changed = whole;
        changed[at] = char(changed[at] ^ 0x04);
        EXPECT_THROW((void)CommitRecord::decode(changed), std::runtime_error) << at;
    }
    EXPECT_THROW((void)CommitRecord::decode(whole + "x"), std::runtime_error);
}

TEST(CommitRecord, RecordsThatCannotAllBeWrittenLeaveNoneOfThemNorTheirTemporaries) {
    // The middle one of three fails: before any is written, or once the first stands in its place.
    const std::pair<const char*, std::function<void(const fs::path&)>> failures[] = {
        {"no folder", [](const fs::path& folder) { fs::remove(folder); }},
        {"a folder in its place", [](const fs::path& folder) { fs::create_directories(folder / RECORD / "x"); }},
    };
    for (const auto& [name, spoil] : failures) {
        const test::TempDir work;
        std::vector<CommitRecord> records;
        for (const char* folder : {"a", "b", "c"}) {
            fs::create_directory(work / folder);
            records.emplace_back(work / folder, RECORD);
        }
        const test::Fingerprint before = test::fingerprint(work.path());
        spoil(work / "b");
        TemporaryNames names{"vigil-gen"};
        EXPECT_ERROR(FileError, "cannot write the record '" + (work / "b" / RECORD).string() + "' of the commit",
                     CommitRecord::writeAll(records, {{}, {}, {}}, names))
            << name;
        fs::remove_all(work / "b");
        fs::create_directory(work / "b");
        EXPECT_THAT(test::differences(before, test::fingerprint(work.path())), IsEmpty()) << name;
    }
}

TEST(CommitRecord, PutsBackTheEarlierFilesFromEveryStateOfTheCommitAlsoWhenStartedAgain) {
    // Each state that the renames pass through, on a disk that exchanges two names and on one that cannot.
    const std::pair<const char*, std::function<void(const BegunCommit&)>> states[] = {
        {"before the first rename", [](const BegunCommit&) {}},
        {"exchanged", [](const BegunCommit& c) { c.exchange(c.temporaryOfA, "a"); }},
        {"new file placed",
         [](const BegunCommit& c) {
             c.exchange(c.temporaryOfA, "a");
             c.move(c.temporaryOfB, "b");
         }},
        {"set aside", [](const BegunCommit& c) { c.move("a", c.asideOfA); }},
        {"set aside and replaced",
         [](const BegunCommit& c) {
             c.move("a", c.asideOfA);
             c.move(c.temporaryOfA, "a");
             c.move(c.temporaryOfB, "b");
         }},
        {"exchanged back",
         [](const BegunCommit& c) {
             c.exchange(c.temporaryOfA, "a");
             c.exchange(c.temporaryOfA, "a");
         }},
    };
    for (const auto& [name, reach] : states) {
        const BegunCommit commit;
        const test::Fingerprint before = commit.kept();
        const std::string recordBytes = test::readFile(commit / RECORD);
        reach(commit);
        EXPECT_TRUE(commit.record.undo(commit.names)) << name;
        test::Fingerprint expected = before;
        expected.erase(RECORD);
        EXPECT_THAT(test::differences(expected, commit.kept()), IsEmpty()) << name;
        EXPECT_FALSE(commit.record.undo(commit.names)) << name;

        // As if the undo had died before it removed the record.
        writeFile(commit / RECORD, recordBytes);
        EXPECT_TRUE(commit.record.undo(commit.names)) << name;
        EXPECT_THAT(test::differences(expected, commit.kept()), IsEmpty()) << name << ", undone again";
    }
}

TEST(CommitRecord, ADamagedRecordIsRefusedNamingItAndNothingIsTouched) {
    struct Case {
        const char* name;
        std::function<std::string(const BegunCommit&)> record;
        std::string complaint;
    };
    const Case cases[] = {
        {"cut short",
         [](const BegunCommit& c) {
             const std::string whole = test::readFile(c / RECORD);
             return whole.substr(0, whole.size() / 2);
         },
         "it is cut short or damaged, so nothing was changed"},
        // Whole, but it would move files that no run writes.
        {"a path",
         [](const BegunCommit& c) {
             std::vector<CommitStep> steps = c.steps;
             steps[1].place = "../b";
             return CommitRecord::encode(steps);
         },
         "it names a file that no run writes, '../b', so nothing was changed"},
        {"no temporary",
         [](const BegunCommit& c) {
             std::vector<CommitStep> steps = c.steps;
             steps[0].temporary = "c";
             return CommitRecord::encode(steps);
         },
         "it names a file that no run writes, 'a', so nothing was changed"},
    };
    for (const Case& test : cases) {
        const BegunCommit commit;
        commit.exchange(commit.temporaryOfA, "a");
        writeFile(commit / RECORD, test.record(commit));
        const test::Fingerprint before = test::fingerprint(commit.path());
        EXPECT_ERROR(FileError, "its record '" + (commit / RECORD).string() + "': " + test.complaint,
                     commit.record.undo(commit.names))
            << test.name;
        EXPECT_THAT(test::differences(before, test::fingerprint(commit.path())), IsEmpty()) << test.name;
    }
}

} // namespace
} // namespace tsvl::utils
