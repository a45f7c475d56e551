#include "tsvl/files/Syncs.h"

#include "tsvl/files/FileSystems.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tsvl::utils {

void startWriteBack(int fd) noexcept {
    (void)sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

namespace {

/// Waits until the data and the attributes of the file open as `fd` are on the disk. Returns 0 or the error.
int syncFile(int fd) noexcept {
    while (fsync(fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

/// Syncs the folder open as `fd`. Returns 0 or the error; a file system that cannot sync a folder counts as done.
int syncOpenFolder(int fd) noexcept {
    const int error = syncFile(fd);
    // A file system that keeps its folders in order by itself, or cannot sync one.
    return error == EINVAL || error == ENOTSUP ? 0 : error;
}

/// Whether a sync of the whole file system of type `type` makes the data, attributes and names of every file on it
/// last, and reports what it could not write: the local file systems of Linux, and tmpfs, which keeps nothing anyway.
bool syncsAsAWhole(decltype(statfs::f_type) type) {
    return kindOf(uint64_t(type)).syncsAsAWhole;
}

/// Whether the ext2, ext3 or ext4 file system on the device `device` writes a journal. One whose journal cannot be
/// found counts as keeping none.
bool hasJournal(dev_t device) {
    std::error_code error;
    const std::filesystem::path block = std::filesystem::read_symlink(
        "/sys/dev/block/" + std::to_string(major(device)) + ':' + std::to_string(minor(device)), error);
    if (error || !block.has_filename())
        return false;
    const std::string name = block.filename().string();
    // The process that writes the journal out, or "<none>"; older kernels tell only of a journal within the file
    // system, which is its inode 8.
    std::ifstream task("/sys/fs/ext4/" + name + "/journal_task");
    std::string told;
    if (task >> told)
        return told != "<none>";
    return std::filesystem::is_directory("/proc/fs/jbd2/" + name + "-8", error);
}

/// Whether the file system of type `type` on `device` keeps its changes of names in order: see NameOrder. ext does only
/// with a journal.
bool keepsOrderOfNames(decltype(statfs::f_type) type, dev_t device) {
    const OrderOfNames order = kindOf(uint64_t(type)).order;
    return order == OrderOfNames::KEPT || (order == OrderOfNames::KEPT_WITH_JOURNAL && hasJournal(device));
}

} // namespace

std::optional<NameOrder::Failure> NameOrder::before(const std::filesystem::path& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return Failure{folder, errno};
    auto known = m_known.find(status.st_dev);
    if (known == m_known.end()) {
        struct statfs system {};
        if (statfs(folder.c_str(), &system) != 0)
            return Failure{folder, errno};
        known = m_known.emplace(status.st_dev, keepsOrderOfNames(system.f_type, status.st_dev)).first;
    }
    if (!m_last.empty() && (status.st_dev != m_device || !m_keepsOrder))
        if (auto failure = syncLast())
            return failure;
    m_last = folder;
    m_device = status.st_dev;
    m_keepsOrder = known->second;
    return std::nullopt;
}

std::optional<NameOrder::Failure> NameOrder::settle() {
    return m_last.empty() || (m_keepsOrder && m_known.size() < 2) ? std::nullopt : syncLast();
}

std::optional<NameOrder::Failure> NameOrder::syncLast() {
    if (const int error = syncFolder(m_last); error != 0)
        return Failure{m_last, error};
    // Synced: what comes next follows it on any file system.
    m_keepsOrder = true;
    return std::nullopt;
}

int syncMadeFile(int fd) {
    struct stat status {};
    struct statfs system {};
    if (fstat(fd, &status) != 0 || fstatfs(fd, &system) != 0)
        return errno;
    return keepsOrderOfNames(system.f_type, status.st_dev) ? 0 : syncFile(fd);
}

int syncFolder(const std::filesystem::path& folder) noexcept {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = syncOpenFolder(fd);
    ::close(fd);
    return error;
}

SyncBatch::~SyncBatch() {
    for (const auto& [device, system] : m_systems)
        ::close(system.fd);
}

bool SyncBatch::notedForTheWhole(int fd, const std::filesystem::path& folder, int& error) noexcept {
    struct stat status {};
    struct statfs system {};
    if (fstat(fd, &status) != 0 || fstatfs(fd, &system) != 0) {
        error = errno;
        return false;
    }
    if (!syncsAsAWhole(system.f_type))
        return false;
    if (!m_systems.contains(status.st_dev)) {
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            error = errno;
            return false;
        }
        m_systems.emplace(status.st_dev, System{copy, folder});
    }
    return true;
}

int SyncBatch::addFile(int fd, const std::filesystem::path& folder) noexcept {
    int error = 0;
    if (!notedForTheWhole(fd, folder, error))
        return error != 0 ? error : syncFile(fd);
    // Written to the disk, and any error of that told, without the flush that makes it last.
    while (sync_file_range(fd, 0, 0,
                           SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int SyncBatch::addFolder(const std::filesystem::path& folder) noexcept {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (!notedForTheWhole(fd, folder, error) && error == 0)
        error = syncOpenFolder(fd);
    ::close(fd);
    return error;
}

int SyncBatch::finish() noexcept {
    for (const auto& [device, system] : m_systems)
        while (syncfs(system.fd) != 0)
            if (errno != EINTR) {
                const int error = errno;
                m_unsynced = system.folder;
                return error;
            }
    return 0;
}

} // namespace tsvl::utils
