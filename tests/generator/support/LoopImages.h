#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tsvl::test {

/// Where the tries keep their folders and images: a tmpfs with room for the images of several tests at once where
/// there is one, so that the syncs of thousands of runs wait for no disk. What a kill or a cut leaves does not depend
/// on it: a cut is made on a file system of its own.
[[nodiscard]] const std::filesystem::path& scratch();

/// The program `name` from the PATH or the folders of the administrator's programs, or empty.
[[nodiscard]] std::filesystem::path programNamed(const std::string& name);

/// Why this machine cannot give a test a file system of `type` on a loop device of its own, if it cannot. Where it
/// can, this process has mounts of its own from then on.
[[nodiscard]] std::optional<std::string> whyNoLoopFileSystem(const std::string& type);

/// The FUSE program that mounts exFAT.
inline constexpr const char* EXFAT_THROUGH_FUSE = "mount.exfat-fuse";

/// Why this machine cannot give a test exFAT through FUSE on a loop device of its own, if it cannot. Where it can, this
/// process has mounts of its own from then on.
[[nodiscard]] std::optional<std::string> whyNoExfatThroughFuse();

/// A loop device that holds an image while this lives and, once mounted, while the mount lasts: it lets go of the
/// image by itself.
class LoopDevice {
public:
    explicit LoopDevice(const std::filesystem::path& image);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    /// Mounts the image at `target`, which then alone holds it.
    void mountAt(const std::filesystem::path& target, const std::string& type);
    /// Mounts the image at `target` through the FUSE program `program`, with the mount options `options` if any: the
    /// program then alone holds it, until it is unmounted.
    void mountThrough(const std::string& program, const std::string& options, const std::filesystem::path& target);

private:
    std::string m_path;
    int m_fd = -1;
};

void unmount(const std::filesystem::path& target);

/// A new image of `megabytes` at `image`, holes kept, with a file system that `mkfs` makes of it: the program, then
/// its options. Throws if it cannot.
void makeImage(const std::filesystem::path& image, unsigned megabytes, const std::vector<std::string>& mkfs);
/// A copy of the image `from` at `to`, holes kept. Throws if it cannot.
void copyImage(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace tsvl::test
