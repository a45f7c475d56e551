#include "tsvl/files/OutputSet.h"

#include "tsvl/files/CommitJournal.h"
#include "tsvl/files/DescriptorBuffer.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/FoundRecords.h"
#include "tsvl/files/HeldStreams.h"
#include "tsvl/files/PlacementChecks.h"
#include "tsvl/files/StaleTemporaries.h"
#include "tsvl/files/Syncs.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

bool isWithin(const std::string& place, const std::string& folder) {
    return place.size() > folder.size() && place.starts_with(folder) && place[folder.size()] == '/';
}

/// Why the output `file`, which ends at `place`, could not be written, to follow its name: for itself or its folder,
/// the system's words; for anything else in its way, such as the record that a run left in another folder of the set,
/// the whole error, which names that.
std::string reasonOf(const std::exception& error, const fs::path& file, const fs::path& place) {
    const auto* fileError = dynamic_cast<const FileError*>(&error);
    if (!fileError)
        return error.what();
    const fs::path& path = fileError->path();
    return path == file || path == place || path == place.parent_path() ? fileError->reason() : error.what();
}

/// What a run that gave back the earlier files of an interrupted set, but could not remove a record of it, says after
/// why: it wrote nothing of its own, and what to do.
std::string leftInTheWay() {
    return "; the earlier files of the interrupted run that wrote it were given back, but this run writes none of its "
           "own while the record stands: mend what stops its removal (the record may be immutable, or on a disk "
           "mounted read-only), and run again, which removes it";
}

} // namespace

OutputSet::OutputSet(std::string tag, Placement placement)
    : m_placement(placement), m_names(tag), m_lockName('.' + tag + ".lock"), m_recordName('.' + tag + ".journal") {
    noteHeldStreams();
}

OutputSet::OutputSet(const std::vector<fs::path>& files, std::string tag)
    : OutputSet(std::move(tag), Placement::ON_CLOSE) {
    for (const fs::path& file : files)
        add(file, OutputSetting{{}, file.string(), {}});
}

OutputSet::~OutputSet() {
    m_early.clear();
    // Each temporary removes itself; then the folders that only they needed go, the newest first.
    m_entries.clear();
    {
        const SignalsHeld held;
        m_removals.removeAll();
        m_removals.clear();
    }
    m_heldToEnd.reset();
}

void OutputSet::add(const fs::path& file, const OutputSetting& setting) {
    fs::path place = m_places.finalPlace(file);
    if (const Entry* known = findPlace(place); known && known->file == file && known->setting == setting)
        return;
    auto entry = std::make_unique<Entry>();
    entry->file = file;
    entry->place = std::move(place);
    entry->setting = setting;
    entry->heldStream = heldStreamNumber(entry->place);
    // Any other stream is a file that the run opened itself, which would receive what another file holds.
    if (entry->heldStream && !wasHeldAtStart(*entry->heldStream))
        throw std::runtime_error(placesOf({entry.get()}) + describe(*entry) + " names stream " +
                                 std::to_string(*entry->heldStream) + ", which was not open when the run started");
    Entry* const first = m_byPlace.try_emplace(entry->place.string(), entry.get()).first->second;
    m_byFile.try_emplace(file.string(), first);
    m_entries.push_back(std::move(entry));
}

std::vector<OutputSetting> OutputSet::settingsOf(const fs::path& path) {
    std::vector<OutputSetting> settings;
    const auto chosenWhere = [&](const std::function<bool(const Entry&)>& holds) {
        // An early output is chosen by an option of the run, not by a setting.
        for (const auto& entry : m_entries)
            if (!entry->early && holds(*entry) && std::ranges::find(settings, entry->setting) == settings.end())
                settings.push_back(entry->setting);
        return !settings.empty();
    };
    if (chosenWhere([&](const Entry& entry) { return entry.file == path || entry.place == path; }))
        return settings;
    for (const fs::path& folder : {path, path.parent_path()}) {
        if (folder.empty())
            continue;
        const std::string identity = m_places.fileIdentity(folder);
        if (chosenWhere([&](const Entry& entry) { return identityOfPlace(entry.place.parent_path()) == identity; }))
            return settings;
    }
    return settings;
}

void OutputSet::protect(const fs::path& input, std::string role) {
    m_inputs.emplace_back(fs::absolute(input), std::move(role));
}

OutputSet::GuardedInputs OutputSet::guardedInputs() {
    GuardedInputs guarded;
    for (const auto& [input, role] : m_inputs) {
        std::error_code error;
        if (fs::is_regular_file(input, error))
            guarded.emplace_back(m_places.fileIdentity(input), &role);
    }
    return guarded;
}

void OutputSet::checkIsNoInput(const std::string& identity, const fs::path& file, const std::string& setting,
                               const std::string& prefix, const GuardedInputs& inputs) {
    for (const auto& [input, role] : inputs)
        if (identity == input)
            throw std::runtime_error(prefix + setting + " '" + printable(file.string()) + "' is " + *role +
                                     ", which the run must not overwrite");
}

OutputSet::Entry* OutputSet::find(const fs::path& file) {
    if (const auto named = m_byFile.find(file.string()); named != m_byFile.end())
        return named->second;
    return findPlace(m_places.finalPlace(file));
}

OutputSet::Entry* OutputSet::findPlace(const fs::path& place) {
    const auto found = m_byPlace.find(place.string());
    return found == m_byPlace.end() ? nullptr : found->second;
}

std::string OutputSet::describe(const Entry& entry) {
    std::string text = entry.setting.key + " '" + printable(entry.setting.value) + "'";
    if (entry.file.string() != entry.setting.value)
        text += " (its file '" + printable(entry.file.string()) + "')";
    return text;
}

std::string OutputSet::placesOf(std::initializer_list<const Entry*> entries) {
    // As the errors of the configuration begin: "config value 'a' (line 1) and config value 'b' (line 2): ".
    std::vector<std::string_view> places;
    for (const Entry* entry : entries)
        if (!entry->setting.where.empty() && std::ranges::find(places, entry->setting.where) == places.end())
            places.push_back(entry->setting.where);
    std::string prefix;
    for (std::string_view place : places)
        prefix.append(prefix.empty() ? "" : " and ").append(place);
    return prefix.empty() ? prefix : prefix + ": ";
}

void OutputSet::check() {
    // By identity: the first entry of each file, and of each folder that the writers create or write into.
    std::map<std::string, const Entry*> files;
    std::map<std::string, const Entry*> folders;
    // Nothing is created while the set is checked: each folder is looked at once, for its identity, which tells whether
    // it is there.
    std::map<std::string, std::string> folderIdentities;
    const auto inputs = guardedInputs();
    std::vector<Entry*> early;
    for (const auto& owned : m_entries) {
        const Entry& entry = *owned;
        if (entry.early) {
            early.push_back(owned.get());
            continue;
        }
        if (!entry.file.has_filename())
            throw std::runtime_error(placesOf({&entry}) + describe(entry) +
                                     " names a folder, but a file is written there");
        const std::string setting = entry.file.string() == entry.setting.value
                                        ? entry.setting.key
                                        : entry.setting.key + " '" + printable(entry.setting.value) + "': its file";
        const std::string identity = identityOfPlace(entry.place);
        checkIsNoInput(identity, entry.file, setting, placesOf({&entry}), inputs);

        const auto [first, isNew] = files.try_emplace(identity, &entry);
        if (!isNew)
            throw std::runtime_error(placesOf({first->second, &entry}) + describe(*first->second) + " and " +
                                     describe(entry) + " are the same file");

        for (fs::path folder = entry.place.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            // The folders of a final place are final already.
            auto [known, isNewFolder] = folderIdentities.try_emplace(folder.string());
            if (isNewFolder)
                known->second = identityOfPlace(folder);
            folders.try_emplace(known->second, &entry);
            if (standsThere(known->second) || folder == folder.parent_path())
                break;
        }
    }
    for (const auto& [identity, entry] : files)
        if (const auto folder = folders.find(identity); folder != folders.end())
            throw std::runtime_error(placesOf({entry, folder->second}) + describe(*entry) + " is a folder that " +
                                     describe(*folder->second) + " is written into");

    for (const Entry* entry : early) {
        const std::string identity = identityOfPlace(entry->place);
        const std::string name = entry->setting.key + " '" + printable(entry->file.string()) + "'";
        const auto abandon = [&] { m_early.erase(entry->place.string()); };
        if (const auto file = files.find(identity); file != files.end()) {
            abandon();
            throw std::runtime_error(placesOf({file->second}) + describe(*file->second) + " and " + name +
                                     " are the same file");
        }
        if (const auto folder = folders.find(identity); folder != folders.end()) {
            abandon();
            throw std::runtime_error(placesOf({folder->second}) + name + " is a folder that " +
                                     describe(*folder->second) + " is written into");
        }
    }
    for (Entry* entry : early)
        if (const auto found = m_early.find(entry->place.string()); found != m_early.end())
            startEarly(*entry, *found->second);
}

void OutputSet::createFolders(const fs::path& folder, const fs::path& file) {
    // From the part that exists down, so that each folder this set creates is known and can go with its temporaries.
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path part = folder; !part.empty() && !fs::exists(part, error); part = part.parent_path()) {
        missing.push_back(part);
        if (part == part.parent_path())
            break;
    }
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        const SignalsHeld held;
        if (mkdir(part->c_str(), 0777) != 0) {
            if (errno == EEXIST && fs::is_directory(*part, error))
                continue;
            throw FileError(file, "cannot open '" + printable(file.string()) + "' for writing",
                            "cannot create the folder '" + printable(part->string()) + "': " + systemReason(errno));
        }
        m_removals.addFolder(part->string());
    }
}

FolderLock::Events OutputSet::lockEvents(bool waiting) {
    FolderLock::Events events;
    if (waiting)
        events.onWait = m_events.onWait;
    events.onNoLocks = [this](const fs::path& folder) {
        if (m_toldNoLocks)
            return;
        m_toldNoLocks = true;
        if (m_events.onNoLocks)
            m_events.onNoLocks(folder);
    };
    return events;
}

JournalNames OutputSet::journalNames() {
    return {m_recordName, m_lockName, &m_names, &m_modes};
}

void OutputSet::takeFolders(const fs::path& folder) {
    if (m_takenFolders.contains(folder.string()))
        return;
    // Every folder of the set known so far at once, so that what an interrupted run left is put back, and told, before
    // anything is written.
    std::vector<fs::path> folders{folder};
    m_takenFolders.insert(folder.string());
    for (const auto& entry : m_entries) {
        const fs::path other = entry->place.parent_path();
        std::error_code error;
        // A lock file in an append-only folder could not be removed again: nothing is put there anyway.
        if (entry->heldStream || m_takenFolders.contains(other.string()) || !fs::is_directory(other, error) ||
            isImmutableOrAppendOnly(other))
            continue;
        m_takenFolders.insert(other.string());
        folders.push_back(other);
    }
    // Each folder only if nobody holds it, without waiting: a run that is putting its files in place holds the lock of
    // each of its folders, and its earlier files wait under temporary names that it does not lock, which a clean-up
    // would take for stale ones. A folder that is held keeps its temporaries for now, and an interrupted commit met
    // here one of whose folders is held is left whole for the lock at the commit, which waits for it.
    HeldFolders held;
    for (const fs::path& each : folders)
        (void)tryTake(held, identityOfPlace(each), each);
    // Never before the records are obeyed: the stale temporaries of a dead run hold the earlier files that they list.
    // None of a set that is left: every folder of it keeps what it holds, in whatever order this met them.
    std::set<std::string> left;
    try {
        left = recoverInterrupted(held);
    } catch (const FileError&) {
        // The next file opened there, or the commit, meets the record again and says why.
        for (const fs::path& each : folders)
            m_takenFolders.erase(each.string());
        throw;
    }
    // A folder that still holds a record, of a set left for later or refused, keeps its temporaries: they may hold the
    // only copy of an earlier file.
    for (const auto& [identity, each] : held) {
        struct stat record {};
        if (!left.contains(identity) && lstat((each.path / m_recordName).c_str(), &record) != 0 && errno == ENOENT)
            removeStaleTemporaries(each.path, m_names);
    }
}

bool OutputSet::tryTake(HeldFolders& held, const std::string& identity, const fs::path& folder) {
    try {
        auto lock = std::make_unique<FolderLock>(folder, m_lockName, lockEvents(/*waiting=*/false), /*wait=*/false,
                                                 &m_removals);
        if (lock->held()) {
            held.try_emplace(identity, HeldFolder{folder, std::move(lock)});
            return true;
        }
    } catch (const FileError&) {
    }
    return false;
}

std::vector<std::pair<std::string, fs::path>>
OutputSet::otherFoldersOf(const CommitJournal& journal, const std::function<bool(const std::string&)>& taken) {
    std::vector<std::pair<std::string, fs::path>> others;
    for (const fs::path& folder : journal.folders())
        if (std::string identity = m_places.fileIdentity(folder);
            !taken(identity) &&
            std::ranges::find(others, identity, &decltype(others)::value_type::first) == others.end() &&
            journal.mayHoldPartIn(folder))
            others.emplace_back(std::move(identity), folder);
    return others;
}

OutputSet::HeldFolders OutputSet::lockFolders(const std::map<std::string, fs::path>& own) {
    std::map<std::string, fs::path> folders = own;
    for (;;) {
        // In one order, so that two runs that wait for each other's folders never wait for ever.
        HeldFolders held;
        for (const auto& [identity, folder] : folders) {
            try {
                held.try_emplace(identity, HeldFolder{folder, std::make_unique<FolderLock>(
                                                                  folder, m_lockName, lockEvents(/*waiting=*/true),
                                                                  /*wait=*/true, &m_removals)});
            } catch (const FileError& error) {
                if (own.contains(identity))
                    throw;
                // Touching no folder of an interrupted commit beats giving back only some of them.
                throw FileError(error.path(), notReached(folder), error.what());
            }
        }
        // A run that died in its commit since this took the folders, or while another held them, left its records. Its
        // set may have folders that this one does not write: those that hold a part of it are locked too, in the same
        // order, before any is touched. The others are no business of that commit's.
        std::map<std::string, fs::path> more;
        bool recorded = false;
        for (const auto& [identity, folder] : folders)
            if (const auto journal = CommitJournal::find(journalNames(), folder)) {
                recorded = true;
                for (auto& [otherIdentity, other] :
                     otherFoldersOf(*journal, [&](const std::string& each) { return folders.contains(each); }))
                    more.try_emplace(std::move(otherIdentity), std::move(other));
            }
        if (more.empty()) {
            // Under the locks no record comes between the two looks: where none stood, nothing is to be put back.
            if (recorded)
                (void)recoverInterrupted(held);
            return held;
        }
        folders.merge(more);
    }
}

std::set<std::string> OutputSet::recoverInterrupted(HeldFolders& held) {
    std::set<std::string> left;
    std::vector<fs::path> restored;
    std::vector<fs::path> completed;
    // The folders of each whose part was gone for good.
    std::vector<fs::path> goneOfRestored;
    std::vector<fs::path> goneOfCompleted;
    // A folder that this run made held nothing of any set before it.
    const auto made = [&](const fs::path& folder) {
        return std::ranges::find(m_removals.folders(), folder.lexically_normal().string()) !=
               m_removals.folders().end();
    };
    const auto addOnce = [](std::vector<fs::path>& into, const std::vector<fs::path>& folders) {
        for (const fs::path& folder : folders)
            if (std::ranges::find(into, folder) == into.end())
                into.push_back(folder);
    };
    // Each folder holds one record; commits whose folders overlap are each dealt with in turn.
    for (auto each = held.begin(); each != held.end(); ++each) {
        std::optional<CommitJournal> journal = CommitJournal::find(journalNames(), each->second.path);
        if (!journal)
            continue;
        // Every folder that holds a part of its set, or none of them: one that another run holds is left for the lock
        // at the commit, with every folder of the set.
        bool whole = true;
        for (const auto& [identity, folder] :
             otherFoldersOf(*journal, [&](const std::string& each) { return held.contains(each); }))
            whole = tryTake(held, identity, folder) && whole;
        bool locksKept = true;
        std::vector<std::string> identities;
        for (const fs::path& folder : journal->folders())
            if (const auto lock = held.find(identities.emplace_back(m_places.fileIdentity(folder))); lock != held.end())
                locksKept = locksKept && lock->second.lock->keepsOut();
        if (!whole) {
            left.insert(identities.begin(), identities.end());
            continue;
        }
        journal->readOthers(
            locksKept, [&](const fs::path& folder) { return held.contains(m_places.fileIdentity(folder)); }, made);
        // Told are the folders where files were put back or kept, and those whose files were gone.
        std::vector<fs::path> kept = journal->recordedFolders();
        const bool committed = journal->committed();
        std::vector<fs::path>& told = committed ? completed : restored;
        std::vector<fs::path>& toldGone = committed ? goneOfCompleted : goneOfRestored;
        if (committed) {
            try {
                journal->complete();
            } catch (const FileError&) {
                // What it kept before it stopped is under its new name already.
                tellKept(*journal);
                throw;
            }
        } else if (const std::string notGivenBack = journal->undo(); !notGivenBack.empty()) {
            tellKept(*journal);
            throw FileError(journal->notGivenBackIn(), cannotPutBack(journal->notGivenBackIn()),
                            notGivenBack.substr(std::string_view(", and ").size()));
        } else {
            kept = journal->givenBack();
            // A record that is left would stand in the way of this run's own in its folder: the run stops before it
            // writes anything, with the one message of what to do, naming the folder of the last record that stands,
            // which could not be removed.
            const std::vector<fs::path> recorded = journal->recordedFolders();
            std::set<std::string> standing;
            if (!journal->leftOver().empty())
                for (const fs::path& folder : recorded)
                    standing.insert(m_places.fileIdentity(folder));
            if (!standing.empty() && std::ranges::any_of(m_entries, [&](const auto& entry) {
                    return !entry->heldStream && standing.contains(m_places.fileIdentity(entry->place.parent_path()));
                })) {
                tellKept(*journal);
                throw FileError(recorded.back(), journal->leftOver() + leftInTheWay(), "");
            }
        }
        tellLeftOver(*journal);
        addOnce(told, kept);
        addOnce(toldGone, journal->goneFolders());
    }
    if ((!restored.empty() || !goneOfRestored.empty()) && m_events.onRestored)
        m_events.onRestored(restored, goneOfRestored);
    if ((!completed.empty() || !goneOfCompleted.empty()) && m_events.onCompleted)
        m_events.onCompleted(completed, goneOfCompleted);
    return left;
}

int OutputSet::openTemporary(const fs::path& file) {
    Entry* entry = find(file);
    if (!entry)
        throw std::logic_error("'" + printable(file.string()) + "' is not an output of the run");
    entry->temporary.reset();
    entry->written = false;

    const auto fail = [&](const fs::path& place, const std::string& reason) -> FileError {
        return FileError(place, "cannot open '" + printable(file.string()) + "' for writing", reason);
    };
    if (entry->heldStream) {
        entry->direct = true;
        const int fd = fcntl(*entry->heldStream, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            throw fail(file, systemReason(errno));
        return fd;
    }
    struct stat status {};
    const bool standing = stat(entry->place.c_str(), &status) == 0;
    if (standing) {
        if (S_ISDIR(status.st_mode))
            throw fail(entry->place, systemReason(EISDIR));
        entry->direct = !S_ISREG(status.st_mode);
        if (entry->direct) {
            // A pipe, a terminal or a device: what a program writes there is gone as it is written anyway.
            const int fd = ::open(entry->place.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                throw fail(file, systemReason(errno));
            return fd;
        }
    }
    const fs::path folder = entry->place.parent_path();
    auto known = m_temporaryFolders.find(folder.string());
    // A temporary in an append-only folder could neither take its place nor be removed again.
    if (known == m_temporaryFolders.end() && isImmutableOrAppendOnly(folder))
        throw fail(folder, reasonAt(folder, EPERM));
    // A file that stands in its place has its folders.
    if (!standing)
        createFolders(folder, file);
    if (known == m_temporaryFolders.end())
        known = m_temporaryFolders.emplace(folder.string(), longestName(folder)).first;
    takeFolders(folder);
    if (entry->place.filename().string().size() > known->second)
        throw fail(entry->place, systemReason(ENAMETOOLONG));
    entry->temporary = std::make_unique<TemporaryFile>(entry->place, m_names, m_removals, file, known->second);
    return entry->temporary->duplicate();
}

void OutputSet::closed(const fs::path& file) {
    Entry* entry = find(file);
    if (!entry || (!entry->temporary && !entry->direct))
        throw std::logic_error("'" + printable(file.string()) + "' was not opened as an output of the run");
    entry->written = true;
    if (m_placement == Placement::ON_CLOSE)
        place([&](const Entry& other) { return &other == entry; }, /*holdToEnd=*/false);
}

void OutputSet::commit() {
    for (const auto& entry : m_entries)
        if (!entry->early && !entry->written)
            throw std::logic_error(describe(*entry) + " was planned, but not written");
    place([](const Entry& entry) { return !entry.early; }, /*holdToEnd=*/true);
}

void OutputSet::commitOnly(const OutputSetting& setting) {
    const auto dropOthers = [&] {
        for (const auto& entry : m_entries)
            if (!entry->early && !entry->placed)
                entry->temporary.reset();
    };
    try {
        place([&](const Entry& entry) { return !entry.early && entry.written && entry.setting == setting; },
              /*holdToEnd=*/true);
    } catch (...) {
        dropOthers();
        throw;
    }
    dropOthers();
}

std::vector<OutputSet::Entry*> OutputSet::toPlace(const std::function<bool(const Entry&)>& select) {
    std::vector<Entry*> chosen;
    for (const auto& entry : m_entries)
        if (select(*entry) && entry->direct)
            entry->placed = true;
        else if (select(*entry) && entry->temporary && !entry->placed)
            chosen.push_back(entry.get());
    return chosen;
}

LostAttributes OutputSet::prepareToPlace(const std::vector<Entry*>& chosen) const {
    // Whatever is known to stop a file from taking its place, before the first does. A file that is replaced keeps its
    // permissions, group and attributes, as it did when it was written over; they are given before the renames, which
    // are then all there is between the first and the last.
    LostAttributes lost;
    PlaceChecks checks;
    for (const Entry* entry : chosen) {
        if (const auto why = checks.whyCannotTakePlace(entry->place, *entry->temporary))
            throw FileError(entry->file, placesOf({entry}) + describe(*entry) + " cannot be put in place", *why);
        lost.add(entry->file, entry->temporary->keepAttributesOf(entry->place));
    }
    return lost;
}

CommitJournal OutputSet::journalOf(const std::vector<Entry*>& chosen, const std::vector<std::string>& folderOf,
                                   const std::map<std::string, fs::path>& folders) {
    std::vector<fs::path> paths;
    std::map<std::string, size_t> indexOf;
    for (const auto& [identity, folder] : folders) {
        indexOf.emplace(identity, paths.size());
        paths.push_back(folder);
    }
    // Each folder's record lists its files in the order of the renames.
    std::vector<std::vector<CommitStep>> steps(paths.size());
    for (size_t i = 0; i < chosen.size(); ++i) {
        const Entry& entry = *chosen[i];
        CommitStep step{
            .place = entry.place.filename().string(),
            .temporary = entry.temporary->path().filename().string(),
            .aside = entry.temporary->aside().filename().string(),
            .written = entry.temporary->content(entry.file),
        };
        struct stat earlier {};
        if (lstat(entry.place.c_str(), &earlier) == 0) {
            step.replaces = true;
            step.earlier = contentOf(entry.place, earlier);
        }
        steps[indexOf.at(folderOf[i])].push_back(std::move(step));
    }
    return CommitJournal(journalNames(), paths, std::move(steps), m_names.make("commit", longestName(paths.front())),
                         m_removals);
}

void OutputSet::makeLasting(const std::vector<Entry*>& chosen, CommitJournal& journal,
                            const std::vector<std::string>& createdFolders) {
    // Everything that must be on the disk before the first rename, written out at once and then made to last together.
    journal.writeRecords(m_names);
    for (const Entry* entry : chosen)
        entry->temporary->startSync();
    SyncBatch batch;
    for (const Entry* entry : chosen)
        if (const int error = entry->temporary->addTo(batch); error != 0)
            throw FileError(entry->file, "cannot write '" + printable(entry->file.string()) + "' in full",
                            systemReason(error));
    journal.syncRecords(batch);
    // A folder that this created is only as lasting as its name in the folder above.
    std::set<std::string> parents;
    for (const std::string& folder : createdFolders)
        parents.insert(fs::path(folder).parent_path().string());
    for (const std::string& parent : parents)
        if (const int error = batch.addFolder(parent); error != 0)
            throw FileError(parent, "cannot create the folders in '" + printable(parent) + "'", systemReason(error));
    if (const int error = batch.finish(); error != 0)
        throw FileError(batch.unsynced(), unlastingFiles(), reasonAt(batch.unsynced(), error));
}

void OutputSet::renameAll(const std::vector<Entry*>& chosen, CommitJournal& journal,
                          const std::map<std::string, fs::path>& folders) {
    journal.placeRecords();
    size_t done = 0;
    try {
        for (; done < chosen.size(); ++done)
            chosen[done]->temporary->replace(chosen[done]->place);
    } catch (const std::system_error& error) {
        giveBack(chosen, journal, chosen[done]->file,
                 placesOf({chosen[done]}) + describe(*chosen[done]) + " cannot be put in place", error.what());
    }
    // Every rename lasts before the moment that commits them.
    SyncBatch batch;
    const auto unsynced = [&](const fs::path& folder, int error) {
        giveBack(chosen, journal, folder, unlastingFiles(), reasonAt(folder, error));
    };
    for (const auto& [identity, folder] : folders)
        if (const int error = batch.addFolder(folder); error != 0)
            unsynced(folder, error);
    if (const int error = batch.finish(); error != 0)
        unsynced(batch.unsynced(), error);
}

void OutputSet::markCommitted(const std::vector<Entry*>& chosen, CommitJournal& journal) {
    try {
        journal.markCommitted();
    } catch (const FileError& error) {
        // Whether the mark lasts is not known: the next run tells by it.
        if (journal.undecided()) {
            for (const Entry* entry : chosen)
                entry->temporary->forget();
            throw FileError(error.path(), unlastingFiles(),
                            error.reason() + "; the next run into its folders either puts the earlier files back "
                                             "or keeps these");
        }
        giveBack(chosen, journal, error.path(), unlastingFiles(), error.reason());
    }
}

void OutputSet::giveBack(const std::vector<Entry*>& chosen, CommitJournal& journal, const fs::path& file,
                         const std::string& message, const std::string& reason) {
    // Through the records, by the same rules as the next run would.
    std::string notGivenBack;
    try {
        notGivenBack = journal.undo();
        tellLeftOver(journal);
    } catch (const FileError& refused) {
        notGivenBack = ", and no earlier file was given back: " + refused.reason();
    }
    for (const Entry* entry : chosen)
        entry->temporary->forget();
    throw FileError(file, message, reason + notGivenBack);
}

void OutputSet::place(const std::function<bool(const Entry&)>& select, bool holdToEnd) {
    const std::vector<Entry*> chosen = toPlace(select);
    if (chosen.empty())
        return;
    // Two runs into one folder take turns, each with all of its folders.
    std::map<std::string, fs::path> folders;
    std::vector<std::string> folderOf;
    std::map<fs::path, std::string> identityOf;
    for (const Entry* entry : chosen) {
        const fs::path folder = entry->place.parent_path();
        auto known = identityOf.find(folder);
        if (known == identityOf.end())
            known = identityOf.emplace(folder, identityOfPlace(folder)).first;
        folderOf.push_back(known->second);
        folders.try_emplace(folderOf.back(), folder);
    }
    const HeldFolders locks = lockFolders(folders);
    LostAttributes lost = prepareToPlace(chosen);
    // What was put in place needs its folders.
    std::vector<std::string> created;
    for (const std::string& folder : m_removals.folders())
        if (std::ranges::any_of(chosen, [&](const Entry* entry) { return isWithin(entry->place.string(), folder); }))
            created.push_back(folder);
    CommitJournal journal = journalOf(chosen, folderOf, folders);
    makeLasting(chosen, journal, created);

    // From the first record in its place to the mark, and for a run's files on to its trace, a signal waits: the set
    // is then whole, or the records put it back.
    std::optional<SignalsHeld> held;
    if (holdToEnd && !m_heldToEnd)
        m_heldToEnd.emplace();
    else if (!holdToEnd)
        held.emplace();
    renameAll(chosen, journal, folders);
    markCommitted(chosen, journal);
    // Committed: what is left over goes now, or with the next run.
    try {
        journal.complete();
    } catch (const FileError& error) {
        if (m_events.onLeftOver)
            m_events.onLeftOver(error.what());
    }
    tellKept(journal);
    for (Entry* entry : chosen) {
        entry->temporary.reset();
        entry->placed = true;
    }
    for (const std::string& folder : created)
        m_removals.removeFolder(folder);
    m_lost.add(lost);
    // Told once for a run's files and its trace, which follows them.
    if (!holdToEnd || m_early.empty())
        tellLostAttributes();
}

void OutputSet::tellLeftOver(const CommitJournal& journal) const {
    if (!journal.leftOver().empty() && m_events.onLeftOver)
        m_events.onLeftOver(journal.leftOver());
    tellKept(journal);
}

void OutputSet::tellKept(const CommitJournal& journal) const {
    if (!journal.kept().empty() && m_events.onKept)
        m_events.onKept(journal.kept());
    if (!journal.keptOther().empty() && m_events.onKeptOther)
        m_events.onKeptOther(journal.keptOther());
}

void OutputSet::tellLostAttributes() {
    if (m_lost.empty())
        return;
    const std::string lost = m_lost.describe();
    m_lost = {};
    if (m_events.onNotKept)
        m_events.onNotKept(lost);
}

OutputSet::Early::~Early() = default;

std::ostream& OutputSet::addEarly(const fs::path& file, std::string option) {
    checkIsNoInput(m_places.fileIdentity(file), file, option, {}, guardedInputs());
    add(file, OutputSetting{option, file.string(), {}});
    Entry& entry = *m_entries.back();
    entry.early = true;
    auto& early = m_early[entry.place.string()];
    early = std::make_unique<Early>();
    early->stream.imbue(std::locale::classic());
    return early->stream;
}

void OutputSet::startEarly(Entry& entry, Early& early) {
    early.started = true;
    try {
        // A trace is no reason to create folders.
        std::error_code error;
        if (!entry.heldStream && !fs::is_directory(entry.place.parent_path(), error))
            throw FileError(entry.file, "cannot open '" + printable(entry.file.string()) + "' for writing",
                            systemReason(ENOENT));
        early.file = std::make_unique<DescriptorBuffer>(openTemporary(entry.file));
    } catch (const std::exception& error) {
        // Told when the run ends; until then, what the output holds goes nowhere.
        early.failure = reasonOf(error, entry.file, entry.place);
        early.stream.rdbuf(nullptr);
        return;
    }
    const std::string held = early.memory.str();
    early.file->sputn(held.data(), std::streamsize(held.size()));
    early.stream.rdbuf(early.file.get());
}

void OutputSet::finishEarly(const std::function<void(const fs::path&)>& onLeftAlone,
                            const std::function<void(const fs::path&, const std::string&)>& onFailure) {
    for (const auto& owned : m_entries) {
        Entry& entry = *owned;
        const auto found = m_early.find(entry.place.string());
        if (!entry.early || found == m_early.end())
            continue;
        Early& early = *found->second;
        if (!early.started) {
            // Nothing has made sure that the file is none of the run's outputs: only a new one may be made.
            std::error_code error;
            if (!entry.heldStream && fs::symlink_status(entry.file, error).type() != fs::file_type::not_found) {
                if (onLeftAlone)
                    onLeftAlone(entry.file);
                continue;
            }
            startEarly(entry, early);
        }
        early.stream.flush();
        const bool opened = early.stream.rdbuf() != nullptr;
        const bool complete = opened && !early.stream.bad() && early.file->close();
        early.stream.rdbuf(nullptr);
        if (!complete) {
            if (onFailure)
                onFailure(entry.file, !opened                    ? early.failure
                                      : early.file->error() != 0 ? systemReason(early.file->error())
                                                                 : std::string());
            entry.temporary.reset();
            continue;
        }
        entry.written = true;
        try {
            place([&](const Entry& other) { return &other == &entry; }, /*holdToEnd=*/true);
        } catch (const std::exception& error) {
            if (onFailure)
                onFailure(entry.file, reasonOf(error, entry.file, entry.place));
        }
    }
    m_early.clear();
    m_heldToEnd.reset();
    tellLostAttributes();
}

} // namespace tsvl::utils
