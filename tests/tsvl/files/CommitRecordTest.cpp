#include "tsvl/files/CommitRecord.h"

#include "tsvl/files/FoundRecords.h"

#include <gmock/gmock.h>

namespace tsvl::utils {
namespace {

using testing::HasSubstr;

const std::string MARK = ".commit.vigil-gen-00000000000000aa-9.tmp";

CommitRecord aRecord() {
    CommitRecord record;
    record.run = currentRun();
    record.folders = {".", "../b"};
    record.mark = MARK;
    record.steps = {{"a\n", ".a.t-1-0.tmp", ".a.t-1-1.tmp", true, {5, 1700000000, 123, 77}, {7, -3, 999999999, 0}},
                    {"b", ".b.t-1-2.tmp", ".b.t-1-3.tmp", false, {0, 0, 0, 1}, {}}};
    return record;
}

TEST(CommitRecord, KeepsNamesOfAnyBytes) {
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += char(c);
    CommitRecord record = aRecord();
    record.run.host = every;
    record.folders.push_back(every);
    record.steps.push_back({every, " 12 ", "end 0000000000000000\n", false, {}, {}});
    EXPECT_EQ(CommitRecord::decode(record.encode()), record);
    record.steps.clear();
    EXPECT_EQ(CommitRecord::decode(record.encode()), record);
}

/// `aRecord()` of a set whose two folders are on two disks.
CommitRecord aRecordOnTwoDisks() {
    CommitRecord record = aRecord();
    record.disks = {{0xef53, 0, 2}, {0x9123683e, UINT64_MAX, 7}};
    return record;
}

TEST(CommitRecord, NamesTheDiskOfEachFolderOnlyWhereTheyAreOnMoreThanOne) {
    // Where all are on one, the form stays that of the version before, which reads it.
    EXPECT_TRUE(aRecord().encode().starts_with("commit record 2\nrun "));
    const CommitRecord onTwo = aRecordOnTwoDisks();
    const std::string bytes = onTwo.encode();
    EXPECT_TRUE(bytes.starts_with("commit record 3\nrun ")) << bytes;
    EXPECT_THAT(bytes, HasSubstr("\nfolders 2\n1:. 61267 0 2\n4:../b 2435016766 18446744073709551615 7\nsteps 2\n"));
    EXPECT_EQ(CommitRecord::decode(bytes), onTwo);
    CommitRecord uneven = onTwo;
    uneven.disks.pop_back();
    EXPECT_THROW((void)uneven.encode(), std::logic_error);
}

TEST(CommitRecord, RefusesEveryRecordCutShortOrChangedInOneByte) {
    for (const CommitRecord& record : {aRecord(), aRecordOnTwoDisks()}) {
        const std::string whole = record.encode();
        for (size_t size = 0; size < whole.size(); ++size)
            EXPECT_THROW((void)CommitRecord::decode(whole.substr(0, size)), std::runtime_error) << size;
        for (size_t at = 0; at < whole.size(); ++at) {
            std::string changed = whole;
            changed[at] = char(changed[at] ^ 0x04);
            EXPECT_THROW((void)CommitRecord::decode(changed), std::runtime_error) << at;
        }
        EXPECT_THROW((void)CommitRecord::decode(whole + "x"), std::runtime_error);
    }
}

/// `record`'s bytes with `extra` after its last step, sealed with the checksum of what then stands before the trailer.
std::string withBytesAfterItsSteps(const CommitRecord& record, const std::string& extra) {
    const std::string whole = record.encode();
    const std::string body = whole.substr(0, whole.rfind("end ")) + extra;
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(checksumOf(body)));
    return body + "end " + sum + '\n';
}

TEST(CommitRecord, RefusesBytesAfterItsLastStepEvenUnderAChecksumThatFits) {
    const CommitRecord record = aRecord();
    // Sealed so, a record with nothing more is read as it was written: only what is added makes it refused.
    EXPECT_EQ(CommitRecord::decode(withBytesAfterItsSteps(record, "")), record);
    const std::string whole = record.encode();
    const size_t trailer = whole.rfind("end ");
    const size_t lastStep = whole.rfind('\n', trailer - 2) + 1;
    const std::string extras[] = {
        // The last step once more, beyond the count.
        whole.substr(lastStep, trailer - lastStep),
        "\n",
        "x",
    };
    for (const std::string& extra : extras)
        EXPECT_THROW((void)CommitRecord::decode(withBytesAfterItsSteps(record, extra)), std::runtime_error) << extra;
}

} // namespace
} // namespace tsvl::utils
