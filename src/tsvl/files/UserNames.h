#pragma once

#include <string>
#include <sys/types.h>

namespace tsvl::utils {

/// The user `uid`, by name where the system knows one, for one who must ask them or an administrator: "the user 'ann'
/// (uid 1001)", or "the user of uid 1001".
[[nodiscard]] std::string userName(uid_t uid);

} // namespace tsvl::utils
