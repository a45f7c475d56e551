#pragma once

#include <filesystem>

namespace tsvl::utils {

class TemporaryNames;

/// Removes the temporaries of `names` in `folder` that no live run holds. Only temporaries that are locked are known to
/// be in use, so on a file system without locks none is removed; one of an older version, which held no locks, only
/// once its process is gone. Call it only while holding the folder's lock, which keeps out a run that is putting its
/// files in place.
void removeStaleTemporaries(const std::filesystem::path& folder, const TemporaryNames& names);

} // namespace tsvl::utils
