#include "tsvl/files/FileAttributes.h"

#include "support/Files.h"
#include "tsvl/files/OutputFile.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tsvl::utils {
namespace {

namespace fs = std::filesystem;
using testing::IsEmpty;

/// Neither a user nor a group of the system.
constexpr uid_t STRANGER = 4242;
constexpr gid_t STRANGERS = 5001;

std::string attributeOf(int fd, const char* name) {
    std::string value(65536, '\0');
    const ssize_t size = fgetxattr(fd, name, value.data(), value.size());
    return size < 0 ? "none" : value.substr(0, size_t(size));
}

TEST(FileAttributes, ANewFileTakesTheGroupSetIdBitsAccessListAndAttributesOfTheEarlierOne) {
    if (geteuid() != 0)
        GTEST_SKIP() << "this test needs to be root, to give a file a group that it is not in";
    // Read through the file, and through /proc for a file that the user may write but not read.
    for (const int flags : {O_RDONLY, O_PATH}) {
        const test::TempDir dir;
        writeFile(dir / "earlier", "earlier");
        writeFile(dir / "later", "later");
        ASSERT_EQ(chown((dir / "earlier").c_str(), 0, STRANGERS), 0);
        // The user, the group and the mask of the list: "setfacl -m u:4242:rw" on a file of mode 6664.
        std::string list("\x02\0\0\0", 4);
        for (const auto& [tag, permissions, id] : {std::tuple<uint16_t, uint16_t, uint32_t>{0x01, 6, ~0U},
                                                   {0x02, 6, STRANGER},
                                                   {0x04, 6, ~0U},
                                                   {0x10, 6, ~0U},
                                                   {0x20, 4, ~0U}}) {
            list.append(reinterpret_cast<const char*>(&tag), 2).append(reinterpret_cast<const char*>(&permissions), 2);
            list.append(reinterpret_cast<const char*>(&id), 4);
        }
        // Values of every size, also none and one beyond a first guess of a buffer.
        const std::pair<const char*, std::string> attributes[] = {
            {"system.posix_acl_access", list},
            {"user.empty", ""},
            {"user.origin", "team"},
            {"user.long", std::string(3000, 'x')},
        };
        for (const auto& [name, value] : attributes)
            ASSERT_EQ(setxattr((dir / "earlier").c_str(), name, value.data(), value.size(), 0), 0)
                << name << ": " << strerror(errno);
        // After the change of group, which clears the set-ID bits, and the list, which sets the group bits.
        ASSERT_EQ(chmod((dir / "earlier").c_str(), 06664), 0);

        const test::Opened earlier(dir / "earlier", flags | O_NOFOLLOW);
        const test::Opened later(dir / "later", O_RDWR);
        struct stat status {};
        ASSERT_EQ(fstat(earlier.fd(), &status), 0);
        EXPECT_THAT(copyAttributes(earlier.fd(), status, later.fd()), IsEmpty());
        struct stat copied {};
        ASSERT_EQ(fstat(later.fd(), &copied), 0);
        EXPECT_EQ(copied.st_gid, STRANGERS) << flags;
        EXPECT_EQ(copied.st_mode & 07777, 06664) << flags;
        for (const auto& [name, value] : attributes)
            EXPECT_EQ(attributeOf(later.fd(), name), value) << name << ", " << flags;
        EXPECT_EQ(test::readFile(dir / "later"), "later");
    }
}

TEST(FileAttributes, AFileThatRootWritesIsRootsInTheEarlierOnesGroup) {
    if (geteuid() != 0)
        GTEST_SKIP() << "this test needs to be root, to give a file and a folder to another user";
    // A stranger who owns a file, or even its folder, must not get to change what root writes there.
    for (const bool strangersFolder : {true, false}) {
        const test::TempDir dir;
        if (strangersFolder) {
            ASSERT_EQ(chown(dir.path().c_str(), STRANGER, STRANGERS), 0);
        }
        writeFile(dir / "a.vhd", "earlier");
        ASSERT_EQ(chown((dir / "a.vhd").c_str(), STRANGER, STRANGERS), 0);
        writeFile(dir / "a.vhd", "later");
        struct stat status {};
        ASSERT_EQ(stat((dir / "a.vhd").c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 0) << strangersFolder;
        EXPECT_EQ(status.st_gid, STRANGERS) << strangersFolder;
    }
}

TEST(LostAttributes, NameEachThingOnceWithItsFirstFileAndHowManyOthersLostIt) {
    LostAttributes lost;
    lost.add("vhdl/a.vhd", {{"the group 'staff'", EPERM}, {"the extended attribute 'user.x'", ENOTSUP}});
    LostAttributes later;
    for (const char* file : {"vhdl/b\n.vhd", "vhdl/c.vhd"})
        later.add(file, {{"the group 'staff'", EPERM}});
    later.add("doc/index.html", {{"the access list", EACCES}});
    lost.add(later);
    EXPECT_EQ(lost.describe(), "the group 'staff' of 'vhdl/a.vhd' and of 2 other files (Operation not permitted); the "
                               "extended attribute 'user.x' of 'vhdl/a.vhd' (Operation not supported); the access list "
                               "of 'doc/index.html' (Permission denied)");

    // A line stays readable however many things are lost; the names in it are escaped.
    LostAttributes many;
    many.add("x\ny", {{"the access list", EPERM}});
    for (const char* name : {"a", "b", "c", "d", "e"})
        many.add("z", {{std::string("the extended attribute 'user.") + name + "'", EPERM}});
    EXPECT_EQ(many.describe(),
              "the access list of 'x\\x0ay' (Operation not permitted); the extended attribute 'user.a' "
              "of 'z' (Operation not permitted); the extended attribute 'user.b' of 'z' (Operation "
              "not permitted); the extended attribute 'user.c' of 'z' (Operation not permitted); "
              "and 2 more");
}

} // namespace
} // namespace tsvl::utils
