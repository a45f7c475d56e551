/*
 * Turns a run's outputs into a plan of entries, lets each be written under a temporary name beside
 * its final place, and renames the temporaries once they are complete. `add` resolves a path with
 * `finalPlace`, and that result is the key by which `find` recognises the file in later calls. A
 * writer asks `openTemporary` for a path, writes there and reports with `closed`; `commit`,
 * `commitOnly`, `finishEarly` and, for `ON_CLOSE`, `closed` itself then go through `place`, which
 * does the renaming. Early outputs start in memory, move to a temporary in `check` and are placed
 * by `finishEarly`. The lists of temporaries and created folders drive the cleanup, so they change
 * only under `SignalsHeld`.
 */
#include "tsvl/utils/OutputSet.h"

#include "tsvl/utils/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tsvl::utils {

namespace {

namespace fs = std::filesystem;

/// Links followed on the way to one file, as the system allows.
constexpr int MAX_LINKS = 40;

/// What every temporary's name ends with, so that nobody takes it for an output and the next run can find it.
constexpr std::string_view TEMPORARY_MARK = ".vigil-gen-";
constexpr std::string_view TEMPORARY_END = ".tmp";

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

// The root is left out, and so is the empty component that a trailing slash produces: "/a/b/"
// gives "a" and "b".
std::vector<std::string> componentsOf(const fs::path& path) {
    std::vector<std::string> components;
    for (const fs::path& component : path.relative_path())
        if (!component.empty())
            components.push_back(component.string());
    return components;
}

/// The longest name of a file in `folder`, which must exist.
size_t longestName(const fs::path& folder) {
    // `pathconf` returns -1 both for an error and for "no limit"; either way the usual limit of
    // the system stands in.
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : size_t(NAME_MAX);
}

/// "name.vigil-gen-PID-N.tmp" behind a dot, with the name cut so that the whole fits into `longest`.
std::string temporaryName(const std::string& name, unsigned serial, size_t longest) {
    const std::string tail = std::string(TEMPORARY_MARK) + std::to_string(getpid()) + '-' + std::to_string(serial) +
                             std::string(TEMPORARY_END);
    // The 1 is the leading dot. With a limit of 255, process 1234 and serial 0, the tail
    // ".vigil-gen-1234-0.tmp" has 21 bytes, which leaves 233 for the name.
    const size_t room = longest > tail.size() + 1 ? longest - tail.size() - 1 : 0;
    // The loop below looks at the first byte left out. If it has the form 10xxxxxx, it continues a
    // UTF-8 character, so the kept part shrinks until the cut falls before a character's first
    // byte.
    std::string kept = name.substr(0, std::min(room, name.size()));
    // Never cut a character of several bytes in two.
    while (!kept.empty() && kept.size() < name.size() && (static_cast<unsigned char>(name[kept.size()]) & 0xC0) == 0x80)
        kept.pop_back();
    return '.' + kept + tail;
}

/// The number of the process that made a temporary, if `name` is one.
std::optional<pid_t> ownerOfTemporary(std::string_view name) {
    // Must accept what `temporaryName` builds: ".a.txt.vigil-gen-1234-0.tmp" gives 1234. A change
    // to one of the two needs the same change in the other, or stale files stay behind.
    if (!name.starts_with('.') || !name.ends_with(TEMPORARY_END))
        return std::nullopt;
    name.remove_suffix(TEMPORARY_END.size());
    // Searched from the end, since the name of the output itself may contain the mark.
    const size_t mark = name.rfind(TEMPORARY_MARK);
    if (mark == std::string_view::npos)
        return std::nullopt;
    const std::string_view numbers = name.substr(mark + TEMPORARY_MARK.size());
    const size_t dash = numbers.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == numbers.size())
        return std::nullopt;
    pid_t pid = 0;
    // Digits before the dash build the process number, while those after it are merely checked to
    // be digits. A second dash is refused like any other character.
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i == dash)
            continue;
        if (numbers[i] < '0' || numbers[i] > '9' || i > 18)
            return std::nullopt;
        if (i < dash)
            pid = pid * 10 + (numbers[i] - '0');
    }
    return pid;
}

// Signal 0 delivers nothing and just tests for the process. An error other than ESRCH, such as
// EPERM for another user's process, still means that it exists. Zero is excluded because `kill`
// would take it for the caller's process group.
bool isAlive(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

/// An exclusive lock on a folder, for as long as it lives.
class FolderLock {
public:
    // The lock belongs to the open descriptor and ends when that is closed. O_CLOEXEC keeps a
    // program started meanwhile from inheriting it and holding the lock longer.
    FolderLock(const fs::path& folder, const std::function<void(const fs::path&)>& onWait)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd < 0)
            throw FileError(folder, "cannot open the folder '" + folder.string() + "'", systemReason(errno));
        // Tried without blocking first, so that `onWait` is called just when another holder really
        // makes this one wait.
        if (flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK)
            fail(folder);
        if (onWait)
            onWait(folder);
        // A signal handler that returns interrupts the wait with EINTR, which is no failure; the
        // wait starts again.
        while (flock(m_fd, LOCK_EX) != 0)
            if (errno != EINTR)
                fail(folder);
    }
    ~FolderLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    // Called from the constructor, whose exception keeps the destructor from running, so the
    // descriptor is closed here. `errno` is saved first because `close` may change it.
    [[noreturn]] void fail(const fs::path& folder) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        throw FileError(folder, "cannot lock the folder '" + folder.string() + "'", systemReason(error));
    }

    int m_fd;
};

} // namespace

fs::path finalPlace(const fs::path& path) {
    const fs::path whole = fs::absolute(path.empty() ? "." : path);
    std::vector<std::string> todo = componentsOf(whole);
    std::ranges::reverse(todo);
    fs::path done = whole.root_path();
    int links = 0;
    while (!todo.empty()) {
        const std::string component = std::move(todo.back());
        todo.pop_back();
        if (component == ".")
            continue;
        // Applied after the links before it were followed, so it means the parent of the real
        // folder, as it does for the system. At the root it changes nothing.
        if (component == "..") {
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / component;
        struct stat status {};
        // A component that does not exist is taken as it stands, which gives a file still to be
        // created a final place too.
        if (lstat(next.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            done = next;
            continue;
        }
        std::error_code error;
        const fs::path target = fs::read_symlink(next, error);
        // The count also ends a cycle of links: the 41st link is kept as a plain component instead
        // of being followed.
        if (error || ++links > MAX_LINKS) {
            // The system refuses it as well, at the latest when the file is opened.
            done = next;
            continue;
        }
        // A relative target needs no such step: `done` is still the folder that holds the link.
        if (target.is_absolute())
            done = target.root_path();
        std::vector<std::string> more = componentsOf(target);
        // Inserted in reverse, so that the target's first component is taken next, ahead of what
        // followed the link.
        todo.insert(todo.end(), more.rbegin(), more.rend());
    }
    return done;
}

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &m_previous);
}

// Restores the earlier mask rather than unblocking the three signals, so a signal that was blocked
// before stays blocked. One that arrived meanwhile is delivered now.
SignalsHeld::~SignalsHeld() {
    sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

OutputSet::OutputSet(Placement placement) : m_placement(placement) {}

// The value equals the path, so `describe` does not add the file a second time.
OutputSet::OutputSet(const std::vector<fs::path>& files) : OutputSet(Placement::ON_CLOSE) {
    for (const fs::path& file : files)
        add(file, "", file.string());
}

OutputSet::~OutputSet() {
    for (auto& [identity, early] : m_early)
        if (early->started)
            early->file.close();
    // The lists are emptied before the signals are released: a handler that runs afterwards finds
    // nothing left to remove.
    const SignalsHeld held;
    removeTemporaries();
    m_temporaries.clear();
    m_createdFolders.clear();
}

void OutputSet::add(const fs::path& file, std::string setting, std::string value, std::string where) {
    // The same place under another setting, or spelled differently, still gets an entry of its
    // own, so that `check` can report the clash with both settings.
    if (const Entry* known = find(file); known && known->file == file && known->setting == setting)
        return;
    auto entry = std::make_unique<Entry>();
    entry->file = file;
    entry->place = finalPlace(file);
    entry->setting = std::move(setting);
    entry->value = std::move(value);
    entry->where = std::move(where);
    // Keeps the first entry of a place; `find` returns that one even if others are added for it.
    m_byPlace.try_emplace(entry->place.string(), entry.get());
    m_entries.push_back(std::move(entry));
}

void OutputSet::protect(const fs::path& input, std::string role) {
    // Made absolute now, so that a later change of the working directory does not make it name
    // another file.
    m_inputs.emplace_back(fs::absolute(input), std::move(role));
}

void OutputSet::checkIsNoInput(const fs::path& file, const std::string& setting, const std::string& prefix) const {
    for (const auto& [input, role] : m_inputs) {
        std::error_code error;
        // Tested at the time of the check, not when the input was registered. An input that is
        // missing by then guards nothing.
        if (fs::is_regular_file(input, error) && isSameFile(file, input))
            throw std::runtime_error(prefix + setting + " '" + file.string() + "' is " + role +
                                     ", which the run must not overwrite");
    }
}

std::ostream& OutputSet::addEarly(const fs::path& file, std::string setting) {
    checkIsNoInput(file, setting, {});
    add(file, setting, file.string());
    Entry& entry = *m_entries.back();
    entry.early = true;
    auto& early = m_early[entry.place.string()];
    early = std::make_unique<Early>();
    // Numbers written to the stream do not depend on the global locale.
    early->stream.imbue(std::locale::classic());
    return early->stream;
}

OutputSet::Entry* OutputSet::find(const fs::path& file) {
    const auto found = m_byPlace.find(finalPlace(file).string());
    return found == m_byPlace.end() ? nullptr : found->second;
}

// With the setting "vhdl/path", the value "out/" and the file "out/a.vhd" this gives: vhdl/path
// 'out/' (its file 'out/a.vhd').
std::string OutputSet::describe(const Entry& entry) {
    std::string text = entry.setting + " '" + entry.value + "'";
    if (entry.file.string() != entry.value)
        text += " (its file '" + entry.file.string() + "')";
    return text;
}

std::string OutputSet::placesOf(std::initializer_list<const Entry*> entries) {
    // As the errors of the configuration begin: "config value 'a' (line 1) and config value 'b' (line 2): ".
    std::vector<std::string_view> places;
    // Entries without a `where` add nothing, and a place that two entries share is named once. If
    // none is left, the prefix is empty, without the colon.
    for (const Entry* entry : entries)
        if (!entry->where.empty() && std::ranges::find(places, entry->where) == places.end())
            places.push_back(entry->where);
    std::string prefix;
    for (std::string_view place : places)
        prefix.append(prefix.empty() ? "" : " and ").append(place);
    return prefix.empty() ? prefix : prefix + ": ";
}

// Ordinary outputs are compared first, then files with folders, and early outputs last, against
// the complete maps. Nothing is written before all comparisons have passed.
void OutputSet::check() {
    // By identity: the first entry of each file, and of each folder that the writers create or write into.
    std::map<std::string, const Entry*> files;
    std::map<std::string, const Entry*> folders;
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
        const std::string setting =
            entry.file.string() == entry.value ? entry.setting : entry.setting + " '" + entry.value + "': its file";
        checkIsNoInput(entry.file, setting, placesOf({&entry}));

        const auto [first, isNew] = files.try_emplace(fileIdentity(entry.file), &entry);
        if (!isNew)
            throw std::runtime_error(placesOf({first->second, &entry}) + describe(*first->second) + " and " +
                                     describe(entry) + " are the same file");

        std::error_code error;
        // Records the folders from the file's own up to the first that exists, that one included,
        // since no writer creates anything above it. For "/w/out/sub/a" where just "/w" exists,
        // these are "/w/out/sub", "/w/out" and "/w".
        for (fs::path folder = entry.place.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            folders.try_emplace(fileIdentity(folder), &entry);
            if (fs::exists(folder, error) || folder == folder.parent_path())
                break;
        }
    }
    // Needs a loop of its own, because a folder may be recorded by an entry that comes after the
    // file it clashes with.
    for (const auto& [identity, entry] : files)
        if (const auto folder = folders.find(identity); folder != folders.end())
            throw std::runtime_error(placesOf({entry, folder->second}) + describe(*entry) + " is a folder that " +
                                     describe(*folder->second) + " is written into");

    for (const Entry* entry : early) {
        const std::string identity = fileIdentity(entry->file);
        const std::string name = entry->setting + " '" + entry->file.string() + "'";
        // Once its `Early` is gone, `finishEarly` passes over the entry, so the clashing file is
        // not touched.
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

void OutputSet::startEarly(Entry& entry, Early& early) {
    // Set before anything can fail, so that `finishEarly` does not try again. It recognises a
    // failed start by the stream's null buffer.
    early.started = true;
    try {
        // A trace is no reason to create folders.
        std::error_code error;
        if (!fs::is_directory(entry.place.parent_path(), error))
            throw FileError(entry.file, "cannot open '" + entry.file.string() + "' for writing", systemReason(ENOENT));
        const fs::path temporary = openTemporary(entry.file);
        if (!early.file.open(temporary, std::ios::out | std::ios::trunc | std::ios::binary))
            throw FileError(entry.file, "cannot open '" + entry.file.string() + "' for writing", systemReason(errno));
    } catch (const std::exception&) {
        // Told when the run ends; until then, what the output holds goes nowhere.
        early.stream.rdbuf(nullptr);
        return;
    }
    // The text held so far goes into the file before the stream is switched over, which keeps the
    // output in order.
    const std::string held = early.memory.str();
    early.file.sputn(held.data(), std::streamsize(held.size()));
    early.stream.rdbuf(&early.file);
}

void OutputSet::createFolders(const fs::path& folder, const fs::path& file) {
    // From the part that exists down, so that each folder this set creates is known and can go with its temporaries.
    std::vector<fs::path> missing;
    std::error_code error;
    // Goes up from the innermost folder, so `missing` holds the deepest first; the loop below runs
    // backwards to create parents before children.
    for (fs::path part = folder; !part.empty() && !fs::exists(part, error); part = part.parent_path()) {
        missing.push_back(part);
        if (part == part.parent_path())
            break;
    }
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        // A signal between creating the folder and recording it would leave a folder that no
        // cleanup knows of.
        const SignalsHeld held;
        if (mkdir(part->c_str(), 0777) != 0) {
            // Something else, such as another run, created the folder in the meantime. It is not
            // recorded, since this set must not remove it.
            if (errno == EEXIST && fs::is_directory(*part, error))
                continue;
            throw FileError(file, "cannot open '" + file.string() + "' for writing",
                            "cannot create the folder '" + part->string() + "': " + systemReason(errno));
        }
        m_createdFolders.push_back(part->string());
    }
}

void OutputSet::removeStaleTemporaries(const fs::path& folder) {
    if (std::ranges::find(m_cleanedFolders, folder.string()) != m_cleanedFolders.end())
        return;
    // Each folder is searched once per set, even if it cannot be read: this cleanup is a courtesy
    // and must not stop the run.
    m_cleanedFolders.push_back(folder.string());
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return;
    // Names are collected first, so that the folder does not change while it is being read.
    // Temporaries of living processes, this one included, stay.
    std::vector<std::string> stale;
    while (const dirent* item = readdir(directory))
        if (const auto owner = ownerOfTemporary(item->d_name); owner && !isAlive(*owner))
            stale.emplace_back(item->d_name);
    closedir(directory);
    for (const std::string& name : stale)
        (void)unlink((folder / name).c_str());
}

fs::path OutputSet::openTemporary(const fs::path& file) {
    Entry* entry = find(file);
    if (!entry)
        throw std::logic_error("'" + file.string() + "' is not an output of the run");
    // Opening a file again discards the earlier attempt, and `commit` refuses the set until
    // `closed` has been called for the new one.
    dropTemporary(*entry);
    entry->written = false;

    const fs::path folder = entry->place.parent_path();
    const auto fail = [&](const fs::path& place, const std::string& reason) -> FileError {
        return FileError(place, "cannot open '" + file.string() + "' for writing", reason);
    };
    std::error_code error;
    const fs::file_status status = fs::status(entry->place, error);
    if (fs::is_directory(status))
        throw fail(entry->place, systemReason(EISDIR));
    // Such a place is handed out as it is: it gets no temporary, and `place` has nothing to
    // rename. A place that does not exist yet takes the normal way.
    entry->direct = fs::exists(status) && !fs::is_regular_file(status);
    if (entry->direct)
        return entry->place;
    createFolders(folder, file);
    removeStaleTemporaries(folder);
    const size_t longest = longestName(folder);
    // The temporary's name is cut to fit and would be created without complaint, so a final name
    // that is too long would otherwise show up only at the rename, after all the writing.
    if (entry->place.filename().string().size() > longest)
        throw fail(entry->place, systemReason(ENAMETOOLONG));

    // Held from before the file is created until it is listed, so that a handler cannot miss it.
    const SignalsHeld held;
    const fs::path temporary = folder / temporaryName(entry->place.filename().string(), m_nextSerial++, longest);
    // O_EXCL refuses a name that exists already, even as a link. The descriptor is closed at once:
    // this merely creates the file, and the caller opens it by its path.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw fail(file, systemReason(errno));
    ::close(fd);
    m_temporaries.reserve(m_temporaries.size() + 1);
    m_temporaries.push_back(temporary.string());
    entry->temporary = temporary;
    return temporary;
}

void OutputSet::closed(const fs::path& file) {
    Entry* entry = find(file);
    // Reporting a file that was never opened is a programming error, not a failure of the system,
    // hence the different exception.
    if (!entry || (!entry->temporary && !entry->direct))
        throw std::logic_error("'" + file.string() + "' was not opened as an output of the run");
    entry->written = true;
    if (m_placement == Placement::ON_CLOSE)
        place([&](const Entry& other) { return &other == entry; });
}

void OutputSet::dropTemporary(Entry& entry) {
    if (!entry.temporary)
        return;
    const SignalsHeld held;
    (void)unlink(entry.temporary->c_str());
    std::erase(m_temporaries, entry.temporary->string());
    entry.temporary.reset();
}

// Checks all entries before placing one: a single file that was planned but not closed stops the
// whole set.
void OutputSet::commit() {
    for (const auto& entry : m_entries)
        if (!entry->early && !entry->written)
            throw std::logic_error(describe(*entry) + " was planned, but not written");
    place([](const Entry& entry) { return !entry.early; });
}

void OutputSet::commitOnly(std::string_view setting) {
    // An output of the setting that was not closed is left out, so no half-written file takes its
    // place. The loop then drops it with the rest, but leaves the early outputs to `finishEarly`.
    place([&](const Entry& entry) { return !entry.early && entry.written && entry.setting == setting; });
    for (const auto& entry : m_entries)
        if (!entry->early)
            dropTemporary(*entry);
}

void OutputSet::place(const std::function<bool(const Entry&)>& select) {
    std::vector<Entry*> chosen;
    for (const auto& entry : m_entries)
        if (select(*entry) && entry->temporary && !entry->placed)
            chosen.push_back(entry.get());
        else if (select(*entry) && entry->direct)
            entry->placed = true;
    if (chosen.empty())
        return;

    // Two runs into one folder take turns, each with all of its folders, in one order so that neither waits for ever.
    std::map<std::string, fs::path> folders;
    // Keyed by identity, which gives runs a common order and each folder a single lock. Locking
    // one folder twice through two descriptors would make the run wait for itself.
    for (const Entry* entry : chosen)
        folders.try_emplace(fileIdentity(entry->place.parent_path()), entry->place.parent_path());
    std::vector<std::unique_ptr<FolderLock>> locks;
    for (const auto& [identity, folder] : folders)
        locks.push_back(std::make_unique<FolderLock>(folder, m_onWait));

    // Whatever could stop a file from taking its place, before the first does.
    for (const Entry* entry : chosen) {
        const auto fail = [&](const std::string& reason) {
            throw FileError(entry->file, placesOf({entry}) + describe(*entry) + " cannot be put in place", reason);
        };
        struct stat status {};
        // If nothing is there, there is nothing to check. `lstat` does not follow a link that has
        // appeared since the place was resolved.
        if (lstat(entry->place.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                fail('\'' + entry->place.string() + "' is a folder");
            // A rename needs rights on the folder alone and would replace a read-only file, so
            // that case has to be refused explicitly.
            if (access(entry->place.c_str(), W_OK) != 0)
                fail('\'' + entry->place.string() + "': " + systemReason(errno));
        }
        if (access(entry->place.parent_path().c_str(), W_OK | X_OK) != 0)
            fail('\'' + entry->place.parent_path().string() + "': " + systemReason(errno));
    }

    // Held across all the renames, so that none of these signals ends the run with some files
    // replaced and others not.
    const SignalsHeld held;
    for (Entry* entry : chosen) {
        // A file that is replaced keeps its permissions, as it did when it was written over.
        struct stat status {};
        if (stat(entry->place.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            (void)chmod(entry->temporary->c_str(), status.st_mode & 07777);
        // Both names are in one folder, so the rename stays within a file system and replaces the
        // old file in a single step.
        if (rename(entry->temporary->c_str(), entry->place.c_str()) != 0)
            throw FileError(entry->file, placesOf({entry}) + describe(*entry) + " cannot be put in place",
                            '\'' + entry->place.string() + "': " + systemReason(errno));
        // From here on the temporary's name no longer exists, and the cleanup must not look for
        // it.
        std::erase(m_temporaries, entry->temporary->string());
        entry->temporary.reset();
        entry->placed = true;
    }
    // What was put in place needs its folders.
    std::erase_if(m_createdFolders, [&](const std::string& folder) {
        // The slash must follow directly: "/w/out" is a parent of "/w/out/a" but not of
        // "/w/out2/a". Folders that hold no placed file stay listed and are removed with the
        // temporaries.
        return std::ranges::any_of(chosen, [&](const Entry* entry) {
            const std::string place = entry->place.string();
            return place.starts_with(folder) && place.size() > folder.size() && place[folder.size()] == '/';
        });
    });
}

void OutputSet::finishEarly(const std::function<void(const fs::path&)>& onLeftAlone,
                            const std::function<void(const fs::path&)>& onFailure) {
    for (const auto& owned : m_entries) {
        Entry& entry = *owned;
        const auto found = m_early.find(entry.place.string());
        if (!entry.early || found == m_early.end())
            continue;
        Early& early = *found->second;
        if (!early.started) {
            // Nothing has made sure that the file is none of the run's outputs: only a new one may be made.
            std::error_code error;
            // Looks at the link itself, so even a link whose target is missing counts as something
            // that stands there.
            if (fs::symlink_status(entry.file, error).type() != fs::file_type::not_found) {
                if (onLeftAlone)
                    onLeftAlone(entry.file);
                continue;
            }
            startEarly(entry, early);
        }
        early.stream.flush();
        // Three failures count: a start that failed, a last flush or close that failed, and an
        // earlier write that left the stream bad. `&&` matters, as the file is closed only if it
        // was started.
        const bool complete = early.stream.rdbuf() != nullptr && early.file.close() != nullptr && !early.stream.bad();
        early.stream.rdbuf(nullptr);
        if (!complete) {
            if (onFailure)
                onFailure(entry.file);
            dropTemporary(entry);
            continue;
        }
        entry.written = true;
        try {
            // If this throws, the temporary stays listed, and the destructor removes it.
            place([&](const Entry& other) { return &other == &entry; });
        } catch (const std::exception&) {
            if (onFailure)
                onFailure(entry.file);
        }
    }
    // A second call finds no early output left and does nothing.
    m_early.clear();
}

// Runs in a signal handler, so it uses plain system calls on strings that are ready, allocates
// nothing and leaves the lists unchanged. Folders go in reverse order of creation, children before
// parents; `rmdir` refuses one that still holds something, which therefore stays.
void OutputSet::removeTemporaries() const noexcept {
    for (const std::string& temporary : m_temporaries)
        (void)unlink(temporary.c_str());
    for (auto folder = m_createdFolders.rbegin(); folder != m_createdFolders.rend(); ++folder)
        (void)rmdir(folder->c_str());
}

} // namespace tsvl::utils
