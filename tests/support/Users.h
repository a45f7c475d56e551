#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace tsvl::test {

/// Does `act` in a process of its own as the user `who` (uid and gid), without groups, and gives what it returns: a
/// description of what went wrong, empty if nothing did. Also what kept it from acting as that user, what it threw, or
/// how its process ended otherwise.
[[nodiscard]] std::string asUser(const std::pair<uid_t, gid_t>& who, const std::function<std::string()>& act);

/// Empty where `done`, else the system's text of errno: for the acts of `asUser`.
[[nodiscard]] std::string errnoUnless(bool done);

} // namespace tsvl::test
