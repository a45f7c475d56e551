/*
 * Works out what can be known of a record found on disk: its bytes, who could have written it,
 * which file system it lies on, and whether the run it names may still be going. `readRecordFile`
 * supplies the `stat` data of the record and of its folder, which is the kind of data
 * `whyNotAsMade` and `mayActIn` decide from without touching the disk. `contentOf` and `diskOf`
 * look at the disk again and give less rather than throw when they cannot see all. `whyMayLive`
 * compares a run with the identity that `currentRun` keeps for the whole process, and both get
 * process start times from `startOfProcess`.
 */
#include "tsvl/files/FoundRecords.h"

#include "tsvl/files/Checksum.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/FileSystems.h"
#include "tsvl/files/UserNames.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

// Gives an empty string for a file that cannot be opened, which `startOfProcess` relies on to tell
// that a process is gone.
std::string firstLineOf(const fs::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

} // namespace

RecordFile readRecordFile(const fs::path& path) {
    RecordFile found;
    if (stat(path.parent_path().c_str(), &found.folder) != 0)
        throw std::runtime_error("its folder: " + systemReason(errno));
    // Not blocking: a pipe in its place gives nothing rather than waiting for a writer.
    const int fd = openAsInput(path);
    // A missing record is no error: `exists` stays false, while `folder` is already filled in.
    if (fd < 0 && errno == ENOENT)
        return found;
    struct stat& status = found.status;
    if (fd < 0) {
        // Kept aside because the `lstat` below may overwrite `errno` before the last throw uses
        // it.
        const int error = errno;
        if (error == ELOOP)
            throw std::runtime_error("it is a link, which no run makes");
        // One that this user may not read is refused naming whose it is: who can read it, or remove it.
        if (error == EACCES && lstat(path.c_str(), &status) == 0)
            throw std::runtime_error(systemReason(error) + "; it belongs to " + userName(status.st_uid));
        throw std::runtime_error(systemReason(error));
    }
    found.exists = true;
    // Every refusal from here to the end of the loop goes through this, so that the descriptor is
    // closed. The reason is a finished string by then, so `close` cannot disturb the `errno` it
    // was made from.
    const auto fail = [&](const std::string& reason) {
        ::close(fd);
        throw std::runtime_error(reason);
    };
    if (fstat(fd, &status) != 0)
        fail(systemReason(errno));
    if (!S_ISREG(status.st_mode))
        fail("it is not a regular file, which every record is");
    // Checked before the buffer is sized, so that a huge file cannot make this allocate as much.
    if (uint64_t(status.st_size) > LONGEST_RECORD)
        fail("it holds " + std::to_string(status.st_size) + " bytes, more than the " + std::to_string(LONGEST_RECORD) +
             " that a record may");
    // One byte more than it had, to see one that grows while it is read.
    found.bytes.resize(size_t(status.st_size) + 1);
    // One `read` may give less than asked, hence the loop. For a file of 100 bytes the buffer has
    // 101: normally 100 arrive, the next `read` gives 0 and `done` stays 100.
    size_t done = 0;
    while (done < found.bytes.size()) {
        const ssize_t count = ::read(fd, found.bytes.data() + done, found.bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail(systemReason(errno));
        if (count == 0)
            break;
        done += size_t(count);
    }
    ::close(fd);
    found.bytes.resize(done);
    if (done > LONGEST_RECORD)
        throw std::runtime_error("it grows while it is read");
    return found;
}

std::optional<std::string> whyNotAsMade(const struct stat& status, bool writeBitsTell) {
    if (status.st_nlink != 1)
        return "it has " + std::to_string(status.st_nlink) + " names, where a run gives it one";
    if (writeBitsTell && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others than its owner may write it, which a run allows nobody";
    return std::nullopt;
}

// In a sticky folder of root's, user 1000 accepts files of 1000 and of root, but not those of user
// 1001.
bool mayActIn(uid_t owner, const struct stat& folder) {
    return owner == geteuid() || owner == folder.st_uid || (folder.st_mode & S_ISVTX) == 0;
}

ContentIdentity contentOf(const fs::path& path, const struct stat& status) {
    ContentIdentity identity = sizeAndTimeOf(status);
    const int fd = openAsInput(path);
    if (fd < 0)
        return identity;
    struct stat opened {};
    // The path may lead to another file since `status` was taken, so the inode is compared on the
    // open descriptor; a checksum of other bytes would be paired with the old size and time.
    if (fstat(fd, &opened) == 0 && isSameInode(opened, status) && S_ISREG(opened.st_mode))
        identity.checksum = checksumOfFile(fd, identity.size);
    ::close(fd);
    return identity;
}

std::optional<DiskIdentity> diskOf(const fs::path& folder) {
    struct statfs system {};
    if (statfs(folder.c_str(), &system) != 0)
        return std::nullopt;
    uint32_t words[2] = {};
    static_assert(sizeof words == sizeof system.f_fsid);
    std::memcpy(words, &system.f_fsid, sizeof words);
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return std::nullopt;
    // The inner cast drops the sign extension that a signed 32-bit `f_type` would bring:
    // 0x9123683E stays that and does not become 0xFFFFFFFF9123683E. The two words of the identity
    // join with the first one low, so 1 and 2 give 0x200000001.
    DiskIdentity disk{uint64_t(uint32_t(system.f_type)), uint64_t(words[0]) | uint64_t(words[1]) << 32,
                      uint64_t(status.st_ino)};
    if (kindOf(disk.type).selfName != SelfName::OF_ITS_UUID_BY_IOCTL)
        return disk;
    // The kernel's ioctl of a file system's UUID, where it has one.
    struct {
        uint8_t length;
        uint8_t bytes[16];
    } uuid{};
    constexpr unsigned long GET_UUID = _IOR(0x15, 0, decltype(uuid));
    // Cleared first, so that a failed ioctl leaves 0 and not the device number, which could pass
    // for a lasting identity.
    disk.id = 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ioctl(fd, GET_UUID, &uuid) == 0 && uuid.length == sizeof uuid.bytes) {
        // Folds the 16 bytes into the 64 bits that `id` has room for, using all of them.
        uint64_t halves[2] = {};
        std::memcpy(halves, uuid.bytes, sizeof halves);
        disk.id = halves[0] ^ halves[1];
    }
    if (fd >= 0)
        ::close(fd);
    return disk;
}

bool isMountRoot(const fs::path& folder) {
    // The kernel's own answer, which also knows a folder mounted from elsewhere on the same file system.
    struct statx status {};
    if (statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, &status) == 0 &&
        (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // For kernels that do not report the attribute: a mount shows as another device than the
    // folder above, and "/" as its own parent, with the same inode.
    struct stat own {};
    struct stat above {};
    return stat(folder.c_str(), &own) == 0 && stat((folder / "..").c_str(), &above) == 0 &&
           (own.st_dev != above.st_dev || own.st_ino == above.st_ino);
}

const RunIdentity& currentRun() {
    static const RunIdentity identity = [] {
        RunIdentity run;
        // The last byte is never offered to `gethostname`, so a name cut short still ends in a
        // zero.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0)
            run.host = host;
        run.boot = firstLineOf("/proc/sys/kernel/random/boot_id");
        std::error_code error;
        run.processNamespace = fs::read_symlink("/proc/self/ns/pid", error).string();
        run.process = uint64_t(getpid());
        run.started = startOfProcess(run.process).value_or(0);
        return run;
    }();
    return identity;
}

std::optional<uint64_t> startOfProcess(uint64_t process) {
    // The 22nd field of its stat; the name, in parentheses before it, may hold spaces and parentheses of its own.
    const std::string line = firstLineOf("/proc/" + std::to_string(process) + "/stat");
    const size_t end = line.rfind(')');
    if (end == std::string::npos)
        return std::nullopt;
    // Skips ") " to the start of field 3. Each pass of the loop then moves one field on, 19 in all
    // to reach field 22. Searching from the right copes with a name such as "a) b".
    size_t at = end + 2;
    for (int field = 3; field < 22 && at < line.size(); ++field)
        at = line.find(' ', at) + 1;
    uint64_t started = 0;
    (void)std::from_chars(line.data() + std::min(at, line.size()), line.data() + line.size(), started);
    return started;
}

// The order matters: boot identities are compared only for the same host, and process numbers only
// within the same boot and namespace.
std::optional<std::string> whyMayLive(const RunIdentity& run) {
    const RunIdentity& self = currentRun();
    if (run.host != self.host)
        return "a run on the host '" + printable(run.host) + "', which may still be under way";
    // The machine started again since: no process of that run is left.
    if (run.boot != self.boot)
        return std::nullopt;
    if (run.processNamespace != self.processNamespace)
        return "a run in another process namespace, which may still be under way";
    // Numbers are reused, so the start time decides: if the record says process 4242 started at
    // 9000 and today's 4242 started at 12000, that run is over. A process that is gone gives no
    // value, which also differs.
    if (startOfProcess(run.process) != run.started)
        return std::nullopt;
    return "the run of process " + std::to_string(run.process) + ", which is still under way";
}

} // namespace tsvl::utils
