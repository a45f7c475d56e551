/*
 * Words a uid for messages, with the name from the user database or else the number alone.
 */
#include "tsvl/files/UserNames.h"

#include "tsvl/utils/Text.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

std::string userName(uid_t uid) {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 4096);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // ERANGE says that the entry did not fit, so a larger buffer helps. Other outcomes end the
    // loop, with `found` null unless there is an entry.
    while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_name && *found->pw_name)
        return "the user '" + printable(found->pw_name) + "' (uid " + std::to_string(uid) + ")";
    return "the user of uid " + std::to_string(uid);
}

} // namespace tsvl::utils
