/*
 * Gives tests file systems of their own, made in image files and mounted through loop devices. The
 * whyNo functions come first: they tell why the machine cannot do it, and where it can, they leave
 * the process with private mounts. Then makeImage() or copyImage() provides an image, a LoopDevice
 * attaches it, and one of its mount methods hands it over to the mount, which unmount() ends.
 * Failures past the whyNo checks are thrown as exceptions.
 */
#include "generator/support/LoopImages.h"

#include "generator/support/RunFolders.h"
#include "support/Command.h"
#include "support/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <linux/magic.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tsvl::test {

namespace fs = std::filesystem;

const fs::path& scratch() {
    static const fs::path folder = [] {
        constexpr unsigned long long ROOM = 2ULL << 30;
        struct statfs status {};
        // The type is checked because /dev/shm may be a plain folder on a disk. With blocks of
        // 4096 bytes, 524288 available ones are just enough. The choice is made once and holds for
        // the whole process, even if the room shrinks later.
        const bool fits = statfs("/dev/shm", &status) == 0 && status.f_type == TMPFS_MAGIC &&
                          static_cast<unsigned long long>(status.f_bavail) * status.f_bsize >= ROOM;
        return fits ? fs::path("/dev/shm") : fs::temp_directory_path();
    }();
    return folder;
}

namespace {

bool kernelHas(const std::string& type) {
    std::istringstream systems(readFile("/proc/filesystems"));
    for (std::string line; std::getline(systems, line);)
        if (line.ends_with('\t' + type))
            return true;
    return false;
}

} // namespace

fs::path programNamed(const std::string& name) {
    const char* path = getenv("PATH");
    // The folders of the administrator's programs are added because a user's PATH often lacks
    // them. An unset PATH leaves just these two, and empty entries are passed over.
    std::istringstream folders(std::string(path ? path : "") + ":/usr/sbin:/sbin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return fs::path(folder) / name;
    return {};
}

namespace {

/// Why this process cannot attach a loop device, if it cannot.
std::optional<std::string> whyNoLoopDevice() {
    if (geteuid() != 0)
        return "not root (user " + std::to_string(geteuid()) + "): only root may attach a loop device and mount it";
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    // This only asks for the number of a free device and attaches nothing. If the open failed, the
    // ioctl is not made, so errno still tells why; it is saved before close() can change it.
    const int free = control < 0 ? -1 : ioctl(control, LOOP_CTL_GET_FREE);
    const int error = errno;
    if (control >= 0)
        ::close(control);
    if (free < 0)
        return "no loop device: /dev/loop-control: " + std::string(strerror(error));
    return std::nullopt;
}

std::optional<std::string> whyNoMountsOfItsOwn() {
    if (const int refusal = privateMounts(); refusal != 0)
        return "this process cannot have mounts of its own: " + std::string(strerror(refusal));
    return std::nullopt;
}

} // namespace

std::optional<std::string> whyNoLoopFileSystem(const std::string& type) {
    if (auto why = whyNoLoopDevice())
        return why;
    if (programNamed("mkfs." + type).empty())
        return "mkfs." + type + " is missing" + (type == "xfs" ? " (package xfsprogs)" : " (package e2fsprogs)");
    if (!kernelHas(type))
        return "the kernel has no " + type;
    // This check stands last because it changes the process: a machine refused for another reason
    // keeps its mounts as they were.
    return whyNoMountsOfItsOwn();
}

std::optional<std::string> whyNoExfatThroughFuse() {
    if (auto why = whyNoLoopDevice())
        return why;
    if (programNamed("mkfs.exfat").empty())
        return "mkfs.exfat is missing (package exfatprogs)";
    if (programNamed(EXFAT_THROUGH_FUSE).empty())
        return std::string(EXFAT_THROUGH_FUSE) + " is missing (package exfat-fuse)";
    if (!kernelHas("fuseblk"))
        return "the kernel has no FUSE for block devices";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse: " + std::string(strerror(errno));
    return whyNoMountsOfItsOwn();
}

LoopDevice::LoopDevice(const fs::path& image) {
    const Opened control("/dev/loop-control", O_RDWR);
    const Opened backing(image, O_RDWR);
    // Asking for a free number does not reserve it, so another process may attach that device
    // first. LOOP_CONFIGURE then fails with EBUSY, and the next attempt asks for a new number.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int number = ioctl(control.fd(), LOOP_CTL_GET_FREE);
        if (number < 0)
            throw std::system_error(errno, std::generic_category(), "no free loop device");
        m_path = "/dev/loop" + std::to_string(number);
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            throw std::system_error(errno, std::generic_category(), m_path);
        struct loop_config config {};
        config.fd = unsigned(backing.fd());
        // With autoclear the kernel detaches the image at the last close of the device, so no
        // explicit detach is needed anywhere.
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (ioctl(m_fd, LOOP_CONFIGURE, &config) == 0)
            return;
        // The error is saved before close() can overwrite it. The descriptor is closed by hand
        // because the destructor does not run for a constructor that throws.
        const int error = errno;
        ::close(std::exchange(m_fd, -1));
        // Another process took the same free device first.
        if (error != EBUSY)
            throw std::system_error(error, std::generic_category(), "cannot attach " + image.string());
    }
    throw std::runtime_error("every free loop device was taken by others");
}

LoopDevice::~LoopDevice() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void LoopDevice::mountAt(const fs::path& target, const std::string& type) {
    // The device may be closed only after the mount holds it; closed earlier, autoclear would drop
    // the image. If the mount fails, m_fd stays open for the destructor.
    if (mount(m_path.c_str(), target.c_str(), type.c_str(), 0, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "mount " + m_path + " on " + target.string());
    ::close(std::exchange(m_fd, -1));
}

void LoopDevice::mountThrough(const std::string& program, const std::string& options, const fs::path& target) {
    std::vector<std::string> command{programNamed(program).string()};
    if (!options.empty())
        command.insert(command.end(), {"-o", options});
    // The words end as device, then target, as in "mount.exfat-fuse -o OPTIONS /dev/loop7 TARGET".
    command.insert(command.end(), {m_path, target.string()});
    if (const CommandResult run = runCommand(command); run.exitCode != 0)
        throw std::runtime_error(program + " " + m_path + " on " + target.string() + ": " + run.output());
    ::close(std::exchange(m_fd, -1));
}

void unmount(const fs::path& target) {
    // Without flags, the call fails with EBUSY while anything still uses the mount, rather than
    // detaching it lazily.
    if (umount2(target.c_str(), 0) != 0)
        throw std::system_error(errno, std::generic_category(), "umount " + target.string());
}

void makeImage(const fs::path& image, unsigned megabytes, const std::vector<std::string>& mkfs) {
    {
        // O_EXCL refuses an image that exists already, so none is overwritten.
        const Opened made(image, O_RDWR | O_CREAT | O_EXCL);
        // The size is widened before the shift: 4096 megabytes are 2^32 bytes, too many for 32
        // bits. The file is one hole until mkfs writes to it.
        if (ftruncate(made.fd(), off_t(megabytes) << 20) != 0)
            throw std::system_error(errno, std::generic_category(), "ftruncate");
    }
    std::vector<std::string> command = mkfs;
    // The full path is needed where the program lies outside the PATH; the error message keeps the
    // name as given.
    command.front() = programNamed(command.front());
    command.push_back(image);
    const CommandResult run = runCommand(command);
    if (run.exitCode != 0)
        throw std::runtime_error(mkfs.front() + ": " + run.output());
}

void copyImage(const fs::path& from, const fs::path& to) {
    const CommandResult run = runCommand({"cp", "--sparse=always", from.string(), to.string()});
    if (run.exitCode != 0)
        throw std::runtime_error("cannot copy the image: " + run.err);
}

} // namespace tsvl::test
