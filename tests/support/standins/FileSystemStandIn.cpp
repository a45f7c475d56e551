// A stand-in for the file systems and the other users of a folder that a test cannot set up, loaded into the program
// under test through LD_PRELOAD. It wraps the calls that lock, create, write, read, sync, close, link, rename and
// remove files, that make and remove folders, that look at files (stat, lstat, fstat, fstatat, statx) or change their
// modes, and those of their extended attributes and file systems (statfs), and reads what it does from the environment
// once:
//
//   STANDIN         a list of behaviours, joined by commas:
//     nfs               as an NFS client: an exclusive lock needs a descriptor open for writing, a shared one a
//                       descriptor open for reading (EBADF), and a rename takes no flags (EINVAL), so that two names
//                       can neither be exchanged nor a rename be told not to replace; statfs and fstatfs tell NFS
//     no-noreplace      a rename told not to replace is refused (EINVAL), as by many FUSE file systems
//     no-links          every hard link is refused (EPERM), as on FAT
//     no-locks          every lock is refused with ENOLCK
//     no-xattrs         no file has extended attributes to list (ENOTSUP), as on a file system that keeps none
//     no-modes          as a file system that keeps no modes of its own, such as FAT through FUSE: every file and
//                       folder shows the mode 0777 (stat, lstat, fstat, fstatat, statx), every change of a mode is
//                       refused (ENOSYS), and statfs and fstatfs tell FUSE; with as-fat, FAT
//     swap-temporary    each new temporary of the run (created with O_EXCL) is replaced at once by a link to
//                       STANDIN_VICTIM, as another user of the folder could; with STANDIN_FILE, only those of that file
//     rename-fails      the first rename onto the file named STANDIN_FILE fails with EIO
//     folder-at-rename  the first rename of or onto the file named STANDIN_FILE finds a folder in its place, as if
//                       another user had made one there
//     signal-at-rename  the first rename onto an output raises the signal STANDIN_SIGNAL first
//     signal-at-lock    the first open with O_CREAT that gives a folder's lock file, ".vigil-gen.lock", raises
//                       STANDIN_SIGNAL once it returns, as if the signal came the moment the file was made
//     signal-at-unlock  the first unlink of a folder's lock file raises STANDIN_SIGNAL first
//     lock-taken-at-unlock  the first unlink of a folder's lock file is followed at once by a new lock file there,
//                       holding "theirs\n", as the next run makes it, and then by STANDIN_SIGNAL
//     file-at-rename    the first rename or link of a temporary onto the file named STANDIN_FILE where nothing
//                       stands, also one that the file system refuses, makes a file there first, holding "theirs\n",
//                       as another process could
//     swap-at-rename    the first rename or exchange of a temporary onto the file named STANDIN_FILE is preceded by a
//                       link to STANDIN_VICTIM put under the temporary's name, as another user of the folder could in
//                       the moment before it moves
//     log-renames       each rename onto an output is told on the standard error stream
//     fault-at-rename   right after the STANDIN_AT-th rename onto an output (counted from 1) the process ends by
//                       STANDIN_SIGNAL as a fault of its own would end it: SIGSEGV by a write through a null pointer,
//                       SIGABRT by abort(), any other by raising it, SIGKILL too
//     stop-at-rename    right after the STANDIN_AT-th rename onto an output (counted from 1) the process stops itself
//                       with SIGSTOP, as a user could stop it there, until it is sent SIGCONT
//     commit-fails      the first rename onto an output after the run put the record of its commit in place fails
//                       with EIO: what it did before, such as putting back what an interrupted run left, stays
//     undo-fails        once a rename or a record's removal was refused, the first rename onto the file named
//                       STANDIN_UNDO, which gives it back its earlier content, fails with EIO; with STANDIN_UNDO "*",
//                       every such rename
//     record-removal-fails  each removal of the record of a commit but the first fails with EIO
//     record-close-fails  each close of a record's temporary, "..vigil-gen.journal.vigil-gen-….tmp", closes it and
//                       then fails with EIO, as a file system that writes back on close can
//     record-sync-fails  each fsync, fdatasync or waiting sync_file_range of a record's temporary fails with EIO, and
//                       syncs nothing
//     log-syncs         each call that makes data last is told with the path of its descriptor ("syncs"; "starts"
//                       for a write-back that is not waited for), and so is each rename ("moves"), each unlink and
//                       each file made with O_EXCL ("creates")
//     close-fails       the first close of a descriptor of a temporary of the file named STANDIN_FILE closes it and
//                       then fails with EIO, as NFS reports at a close the data that it could not write
//     fsync-fails       each fsync, fdatasync or waiting sync_file_range of a descriptor of a temporary of the file
//                       named STANDIN_FILE fails with EIO, as a disk that cannot write the data does
//     eintr-at-sync     the first fsync returns EINTR, syncs nothing and is not told, as a signal whose handler
//                       returns can interrupt one on NFS or FUSE
//     syncfs-fails      the STANDIN_AT-th syncfs (counted from 1), or each if STANDIN_AT is 0, fails with EIO, syncs
//                       nothing and is not told, as the sync of a file system whose disk cannot write does; with
//                       STANDIN_VICTIM, only those of the file system of that path count
//     eintr-at-wait     the first lock request that waits returns EINTR at once, as a signal whose handler returns
//                       interrupts it
//     stop-at-wait      the first lock request that waits stops the process with SIGSTOP before it is made, until it
//                       is sent SIGCONT: the run has told that it waits, and holds what it held while it waited
//     eintr-at-write    the first write into a temporary, of the file named STANDIN_FILE if it names one, returns EINTR
//                       and writes nothing
//     signal-at-temporary  the first new temporary (created with O_EXCL), of the file named STANDIN_FILE if it names
//                       one, raises STANDIN_SIGNAL once its open returns, as if the signal came the moment it was made
//     signal-after-wait once a lock request that waited has returned, the first lstat of a folder's lock file raises
//                       STANDIN_SIGNAL first: the signal comes as the run, holding the lock, asks whether the file it
//                       locked still has its name
//     swap-at-clean-up  the first shared lock taken on a temporary is followed at once by another file, holding
//                       "theirs\n", put under its name, as another user of the folder could between the lock and the
//                       removal of a stale temporary
//     stop-at-size      the first write that leaves a temporary of the file named STANDIN_FILE holding STANDIN_STOP
//                       bytes or more stops the process with SIGSTOP once it returns, until it is sent SIGCONT
//     too-large         each write into a temporary of the file named STANDIN_FILE fails with EFBIG, as one beyond
//                       the limit of a file's size does where SIGXFSZ is ignored; the other files stay below it
//     log-steps         each step that changes a folder or makes something last is told, numbered from 1, with the
//                       call and its paths: "standin: step 7: renameat2 'FROM' 'TO'". A step is a rename, link,
//                       unlink, removal or making of a folder, creation of a file (an open that made it), fsync,
//                       fdatasync, sync_file_range or syncfs that succeeded
//     kill-at-step      right after the STANDIN_AT-th step the process ends by STANDIN_SIGNAL, SIGKILL if none
//     stop-at-step      right after the STANDIN_STOP-th step the process stops itself with SIGSTOP, until it is sent
//                       SIGCONT: what the test does meanwhile comes between two steps of the run, at whatever speed
//     power-cut-at-step right after the STANDIN_AT-th step the file system of STANDIN_VICTIM is shut down without
//                       writing its journal out, which loses all that a power cut would, and the process ends by
//                       SIGKILL; where the file system cannot be shut down, it exits with 125 and says why
//     log-reads         each read of a descriptor of the file named STANDIN_FILE (read, pread) is told with what it
//                       gave: "standin: reads 1048576 bytes of 'PATH'"
//     disk-fails-at-step  right after the STANDIN_AT-th step the file system of STANDIN_VICTIM is shut down without
//                       writing its journal out, as a disk that fails does, and the process goes on: every call on it
//                       fails with EIO from then on; where it cannot be shut down, as with power-cut-at-step
//     disk-fails-with-log-at-step  the same, but what its journal holds is written out first: only what is not yet in
//                       the journal is lost
//     disk-gone-at-step  as disk-fails-at-step, and each stat or lstat of a path on that file system fails with EIO
//                       from then on too, as where nothing of the disk is left in memory
//   STANDIN_FILE    a file name, without its folder
//   STANDIN_UNDO    a file name, without its folder
//   STANDIN_VICTIM  a path
//   STANDIN_SIGNAL  a signal's number
//   STANDIN_AT      a count of renames, of steps, or of syncs of a file system
//   STANDIN_STOP    a count of steps, apart from STANDIN_AT so that a run can be stopped and then ended elsewhere;
//                   or of bytes
//
// An output is any name but a temporary's, ".NAME.vigil-gen-….tmp", and the record of a commit, ".vigil-gen.journal";
// a link onto one is a rename onto it too. Only what libc's exported functions do is seen: enough for a program that
// calls them itself. A signal raised while the program holds signals back comes when it lets them through.

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#ifndef FS_IOC_GOINGDOWN
#define FS_IOC_GOINGDOWN _IOR('X', 125, __u32)
#endif
#ifndef FS_GOING_DOWN_LOGFLUSH
#define FS_GOING_DOWN_LOGFLUSH 1
#endif
#ifndef FS_GOING_DOWN_NOLOGFLUSH
#define FS_GOING_DOWN_NOLOGFLUSH 2
#endif

namespace {

constexpr size_t LONGEST = 4096;

struct Settings {
    bool nfs = false;
    bool noLocks = false;
    bool swapTemporary = false;
    bool renameFails = false;
    bool folderAtRename = false;
    bool signalAtRename = false;
    bool signalAtLock = false;
    bool signalAtUnlock = false;
    bool lockTakenAtUnlock = false;
    bool noXattrs = false;
    bool noModes = false;
    bool asFat = false;
    bool logRenames = false;
    bool noNoReplace = false;
    bool noLinks = false;
    bool fileAtRename = false;
    bool swapAtRename = false;
    bool faultAtRename = false;
    bool stopAtRename = false;
    bool undoFails = false;
    bool recordRemovalFails = false;
    bool recordCloseFails = false;
    bool recordSyncFails = false;
    bool commitFails = false;
    bool logSyncs = false;
    bool closeFails = false;
    bool fsyncFails = false;
    bool eintrAtSync = false;
    bool syncfsFails = false;
    bool eintrAtWait = false;
    bool stopAtWait = false;
    bool eintrAtWrite = false;
    bool signalAtTemporary = false;
    bool signalAfterWait = false;
    bool swapAtCleanUp = false;
    bool tooLarge = false;
    bool stopAtSize = false;
    bool logSteps = false;
    bool killAtStep = false;
    bool stopAtStep = false;
    bool powerCutAtStep = false;
    bool logReads = false;
    bool diskFailsAtStep = false;
    bool diskFailsWithLogAtStep = false;
    bool diskGoneAtStep = false;
    char file[LONGEST] = {};
    char undo[LONGEST] = {};
    unsigned at = 0;
    unsigned stop = 0;
    char victim[LONGEST] = {};
    int signal = 0;
    // What has happened so far.
    bool renameFailed = false;
    bool folderMade = false;
    bool signalRaised = false;
    bool fileMade = false;
    bool swappedAtRename = false;
    bool lockTaken = false;
    bool undoFailed = false;
    unsigned recordsRemoved = 0;
    bool recordPlaced = false;
    bool commitFailed = false;
    unsigned renamesOntoOutputs = 0;
    bool closeFailed = false;
    bool syncInterrupted = false;
    unsigned syncsOfSystems = 0;
    bool waitInterrupted = false;
    bool waitStopped = false;
    bool sizeStopped = false;
    bool writeInterrupted = false;
    bool lockWaited = false;
    bool swappedAtCleanUp = false;
    unsigned steps = 0;
    /// The file system that disk-gone-at-step took away, once it did.
    bool diskGone = false;
    dev_t goneDevice = 0;
};

bool hasWord(const char* list, const char* word) {
    const size_t length = strlen(word);
    for (const char* at = list; (at = strstr(at, word)) != nullptr; at += length)
        if ((at == list || at[-1] == ',') && (at[length] == '\0' || at[length] == ','))
            return true;
    return false;
}

void copyVariable(const char* name, char (&into)[LONGEST]) {
    if (const char* value = getenv(name))
        snprintf(into, LONGEST, "%s", value);
}

Settings& settings() {
    static Settings read;
    static bool done = false;
    if (!done) {
        done = true;
        const char* list = getenv("STANDIN");
        list = list ? list : "";
        read.nfs = hasWord(list, "nfs");
        read.noLocks = hasWord(list, "no-locks");
        read.swapTemporary = hasWord(list, "swap-temporary");
        read.renameFails = hasWord(list, "rename-fails");
        read.folderAtRename = hasWord(list, "folder-at-rename");
        read.signalAtRename = hasWord(list, "signal-at-rename");
        read.signalAtLock = hasWord(list, "signal-at-lock");
        read.signalAtUnlock = hasWord(list, "signal-at-unlock");
        read.lockTakenAtUnlock = hasWord(list, "lock-taken-at-unlock");
        read.noXattrs = hasWord(list, "no-xattrs");
        read.noModes = hasWord(list, "no-modes");
        read.asFat = hasWord(list, "as-fat");
        read.logRenames = hasWord(list, "log-renames");
        read.noNoReplace = hasWord(list, "no-noreplace");
        read.noLinks = hasWord(list, "no-links");
        read.fileAtRename = hasWord(list, "file-at-rename");
        read.swapAtRename = hasWord(list, "swap-at-rename");
        read.faultAtRename = hasWord(list, "fault-at-rename");
        read.stopAtRename = hasWord(list, "stop-at-rename");
        read.undoFails = hasWord(list, "undo-fails");
        read.recordRemovalFails = hasWord(list, "record-removal-fails");
        read.recordCloseFails = hasWord(list, "record-close-fails");
        read.recordSyncFails = hasWord(list, "record-sync-fails");
        read.commitFails = hasWord(list, "commit-fails");
        read.logSyncs = hasWord(list, "log-syncs");
        read.closeFails = hasWord(list, "close-fails");
        read.fsyncFails = hasWord(list, "fsync-fails");
        read.eintrAtSync = hasWord(list, "eintr-at-sync");
        read.syncfsFails = hasWord(list, "syncfs-fails");
        read.eintrAtWait = hasWord(list, "eintr-at-wait");
        read.stopAtWait = hasWord(list, "stop-at-wait");
        read.eintrAtWrite = hasWord(list, "eintr-at-write");
        read.signalAtTemporary = hasWord(list, "signal-at-temporary");
        read.signalAfterWait = hasWord(list, "signal-after-wait");
        read.swapAtCleanUp = hasWord(list, "swap-at-clean-up");
        read.tooLarge = hasWord(list, "too-large");
        read.stopAtSize = hasWord(list, "stop-at-size");
        read.logSteps = hasWord(list, "log-steps");
        read.killAtStep = hasWord(list, "kill-at-step");
        read.stopAtStep = hasWord(list, "stop-at-step");
        read.powerCutAtStep = hasWord(list, "power-cut-at-step");
        read.logReads = hasWord(list, "log-reads");
        read.diskFailsAtStep = hasWord(list, "disk-fails-at-step");
        read.diskFailsWithLogAtStep = hasWord(list, "disk-fails-with-log-at-step");
        read.diskGoneAtStep = hasWord(list, "disk-gone-at-step");
        copyVariable("STANDIN_FILE", read.file);
        copyVariable("STANDIN_UNDO", read.undo);
        if (const char* count = getenv("STANDIN_AT"))
            read.at = unsigned(atoi(count));
        if (const char* count = getenv("STANDIN_STOP"))
            read.stop = unsigned(atoi(count));
        copyVariable("STANDIN_VICTIM", read.victim);
        if (const char* number = getenv("STANDIN_SIGNAL"))
            read.signal = atoi(number);
    }
    return read;
}

__attribute__((constructor)) void readSettings() {
    (void)settings();
}

template<typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

const char* baseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool endsWith(const char* text, const char* end) {
    const size_t length = strlen(text);
    const size_t endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

bool isTemporary(const char* path) {
    const char* name = baseName(path);
    return name[0] == '.' && strstr(name, ".vigil-gen-") != nullptr && endsWith(name, ".tmp");
}

bool isLockFile(const char* path) {
    return strcmp(baseName(path), ".vigil-gen.lock") == 0;
}

/// Whether a fault that happens once, `wanted` and not yet `happened`, happens now: `here()`, asked only then, tells
/// whether this call is its place. Notes that it has happened.
template<typename Here>
bool once(bool wanted, bool& happened, Here here) {
    if (!wanted || happened || !here())
        return false;
    happened = true;
    return true;
}

/// Raises STANDIN_SIGNAL if `wanted` and no signal was raised before.
void raiseOnce(bool wanted) {
    Settings& current = settings();
    if (!once(wanted, current.signalRaised, [&] { return current.signal > 0; }))
        return;
    const int savedErrno = errno;
    raise(current.signal);
    errno = savedErrno;
}

/// Makes the file `path` in `folder`, if nothing stands there, holding "theirs\n", as another process could.
void makeTheirs(int folder, const char* path) {
    const int savedErrno = errno;
    const int fd = openat(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        (void)!write(fd, "theirs\n", 7);
        close(fd);
    }
    errno = savedErrno;
}

/// The lock file `path` in `folder` was just removed: another run may make its own there before this one has forgotten
/// it.
void afterLockRemoved(int folder, const char* path) {
    Settings& current = settings();
    if (!once(current.lockTakenAtUnlock, current.lockTaken, [] { return true; }))
        return;
    makeTheirs(folder, path);
    raiseOnce(true);
}

/// The record of a commit under way, which is no output either.
bool isRecord(const char* path) {
    return strcmp(baseName(path), ".vigil-gen.journal") == 0;
}

/// A temporary of the file that STANDIN_FILE names, or of any file if it names none.
bool isChosenTemporary(const char* path) {
    if (!isTemporary(path))
        return false;
    const Settings& chosen = settings();
    if (chosen.file[0] == '\0')
        return true;
    char prefix[LONGEST + 16];
    snprintf(prefix, sizeof prefix, ".%s.vigil-gen-", chosen.file);
    return strncmp(baseName(path), prefix, strlen(prefix)) == 0;
}

/// Writes the first `length` bytes of `line`, a buffer of `size`, cut where snprintf cut it, on the standard error
/// stream.
void writeLine(const char* line, int length, size_t size) {
    if (length > 0)
        (void)!write(STDERR_FILENO, line, size_t(length) < size ? size_t(length) : size - 1);
}

void tell(const char* what, const char* path) {
    char line[LONGEST + 128];
    writeLine(line,
              snprintf(line, sizeof line, "standin: %s '%s' after %u renames onto outputs\n", what, path,
                       settings().renamesOntoOutputs),
              sizeof line);
}

void tellPaths(const char* what, const char* first, const char* second = nullptr) {
    char line[2 * LONGEST + 64];
    writeLine(line,
              second ? snprintf(line, sizeof line, "standin: %s '%s' onto '%s'\n", what, first, second)
                     : snprintf(line, sizeof line, "standin: %s '%s'\n", what, first),
              sizeof line);
}

/// Whether the path that `fd` has now could be read into `path`.
bool pathOf(int fd, char (&path)[LONGEST]) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const int savedErrno = errno;
    const ssize_t length = readlink(link, path, sizeof path - 1);
    errno = savedErrno;
    path[length > 0 ? length : 0] = '\0';
    return length > 0;
}

/// Tells the call `what` on `fd`, by the path that the descriptor has now.
void tellDescriptor(const char* what, int fd) {
    if (!settings().logSyncs)
        return;
    char path[LONGEST];
    tellPaths(what, pathOf(fd, path) ? path : "?");
}

/// `count`, what a read of `fd` gave: told if `fd` is a descriptor of the file that STANDIN_FILE names.
ssize_t afterRead(int fd, ssize_t count) {
    const Settings& current = settings();
    char path[LONGEST];
    if (!current.logReads || count < 0 || !pathOf(fd, path) || strcmp(baseName(path), current.file) != 0)
        return count;
    char what[64];
    snprintf(what, sizeof what, "reads %zd bytes of", count);
    tellPaths(what, path);
    return count;
}

/// Whether `fd` is a descriptor of a temporary of the file that STANDIN_FILE names, or of any file if it names none.
bool isOfChosenTemporary(int fd) {
    char path[LONGEST];
    return pathOf(fd, path) && isChosenTemporary(path);
}

/// Whether `fd` is open on the temporary under which a record of a commit is written before it takes its place.
bool isRecordTemporary(int fd) {
    char path[LONGEST];
    return pathOf(fd, path) && isTemporary(path) && strncmp(baseName(path), "..vigil-gen.journal.", 20) == 0;
}

/// Whether a call that makes `fd` last is to fail: that of a temporary of STANDIN_FILE with fsync-fails, or of a
/// record with record-sync-fails.
bool refusesSync(int fd) {
    const Settings& current = settings();
    return (current.fsyncFails && isOfChosenTemporary(fd)) || (current.recordSyncFails && isRecordTemporary(fd));
}

/// Whether a step shuts the disk of STANDIN_VICTIM down and lets the process go on.
bool failsDisk(const Settings& current) {
    return current.diskFailsAtStep || current.diskFailsWithLogAtStep || current.diskGoneAtStep;
}

/// Whether each step is counted: that costs a look at the file system before each open that may create a file.
bool countsSteps() {
    const Settings& current = settings();
    return current.logSteps || current.killAtStep || current.stopAtStep || current.powerCutAtStep || failsDisk(current);
}

/// `path` as a call on `folder` saw it, from the root where the folder's descriptor tells where it is; an empty one
/// names what the descriptor leads to.
void pathAt(int folder, const char* path, char (&into)[LONGEST]) {
    if (folder == AT_FDCWD || path[0] == '/') {
        snprintf(into, LONGEST, "%s", path);
        return;
    }
    char base[LONGEST];
    snprintf(into, LONGEST, path[0] == '\0' ? "%s" : "%s/%s", pathOf(folder, base) ? base : "?", path);
}

void tellStep(unsigned number, const char* call, const char* first, const char* second) {
    char line[2 * LONGEST + 96];
    const int length =
        second ? snprintf(line, sizeof line, "standin: step %u: %s '%s' '%s'\n", number, call, first, second)
               : snprintf(line, sizeof line, "standin: step %u: %s '%s'\n", number, call, first);
    writeLine(line, length, sizeof line);
}

/// Shuts the file system that holds STANDIN_VICTIM down at once, in the way `how` of FS_IOC_GOINGDOWN tells: with
/// FS_GOING_DOWN_NOLOGFLUSH, what its journal does not hold yet is lost, as in a power cut.
void shutDown(__u32 how) {
    const Settings& current = settings();
    const int savedErrno = errno;
    const int fd = open(current.victim, O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ioctl(fd, FS_IOC_GOINGDOWN, &how) == 0) {
        close(fd);
        errno = savedErrno;
        return;
    }
    char line[LONGEST + 128];
    const int length = snprintf(line, sizeof line, "standin: cannot shut down the file system of '%s': %s\n",
                                current.victim, strerror(errno));
    writeLine(line, length, sizeof line);
    _exit(125);
}

/// What happens right after a step, which involved `path` in `folder` and `other` in `otherFolder`: it is told, and
/// the STANDIN_AT-th ends the process.
void afterStep(const char* call, int folder, const char* path, int otherFolder = AT_FDCWD,
               const char* other = nullptr) {
    Settings& current = settings();
    if (!countsSteps())
        return;
    const unsigned number = ++current.steps;
    if (current.logSteps) {
        char first[LONGEST];
        char second[LONGEST];
        pathAt(folder, path, first);
        if (other)
            pathAt(otherFolder, other, second);
        tellStep(number, call, first, other ? second : nullptr);
    }
    if (current.stopAtStep && number == current.stop) {
        const int savedErrno = errno;
        raise(SIGSTOP);
        errno = savedErrno;
    }
    if (number != current.at)
        return;
    if (current.powerCutAtStep) {
        shutDown(FS_GOING_DOWN_NOLOGFLUSH);
        raise(SIGKILL);
    }
    if (current.diskGoneAtStep) {
        struct stat victim {};
        const int savedErrno = errno;
        current.diskGone = stat(current.victim, &victim) == 0;
        current.goneDevice = victim.st_dev;
        errno = savedErrno;
    }
    if (failsDisk(current))
        shutDown(current.diskFailsWithLogAtStep ? FS_GOING_DOWN_LOGFLUSH : FS_GOING_DOWN_NOLOGFLUSH);
    if (current.killAtStep)
        raise(current.signal > 0 ? current.signal : SIGKILL);
}

/// `result`, of a call that is a step where it succeeded.
int stepped(int result, const char* call, int folder, const char* path, int otherFolder = AT_FDCWD,
            const char* other = nullptr) {
    if (result == 0)
        afterStep(call, folder, path, otherFolder, other);
    return result;
}

/// `result`, of a call on `fd` that is a step where it succeeded.
int steppedOn(int result, const char* call, int fd) {
    return stepped(result, call, fd, "");
}

/// Whether an open of `path` in `folder` with `flags` makes the file, as it does with O_CREAT where nothing stands.
bool creates(int folder, const char* path, int flags) {
    if ((flags & O_CREAT) == 0 || !countsSteps())
        return false;
    if ((flags & O_EXCL) != 0)
        return true;
    struct stat status {};
    const int savedErrno = errno;
    const bool absent = fstatat(folder, path, &status, 0) != 0 && errno == ENOENT;
    errno = savedErrno;
    return absent;
}

/// `result`, of an open that was to make its file where `made`.
int opened(int result, bool made, int folder, const char* path) {
    if (made && result >= 0)
        afterStep("open", folder, path);
    return result;
}

/// What happens right after a rename onto an output that did what `result` says.
void afterRename(int result) {
    const Settings& current = settings();
    if (result != 0 || current.renamesOntoOutputs != current.at)
        return;
    if (current.stopAtRename) {
        const int savedErrno = errno;
        raise(SIGSTOP);
        errno = savedErrno;
    }
    if (!current.faultAtRename)
        return;
    switch (current.signal) {
    case SIGSEGV: *static_cast<volatile int*>(nullptr) = 0; break;
    case SIGABRT: abort();
    default: raise(current.signal);
    }
}

/// Whether a rename or link of `source` onto `target` puts a temporary onto the file that STANDIN_FILE names.
bool movesTemporaryOntoChosen(const char* source, const char* target) {
    return isTemporary(source) && strcmp(baseName(target), settings().file) == 0;
}

/// Puts a link to STANDIN_VICTIM under `path` in place of what stands there, as another user of the folder could.
void putVictimAt(const char* path) {
    // Not through the stand-in's own unlink, which would tell it and count it as a step of the program's.
    static auto drop = real<int (*)(const char*)>("unlink");
    const int savedErrno = errno;
    if (drop(path) == 0)
        (void)symlink(settings().victim, path);
    errno = savedErrno;
}

/// Before a rename or link of `source` onto `target` is tried, also one that the file system refuses: another process
/// may make a file where nothing stands.
void makeFileAtRename(const char* source, const char* target) {
    Settings& current = settings();
    const auto here = [&] {
        struct stat status {};
        return movesTemporaryOntoChosen(source, target) && lstat(target, &status) != 0;
    };
    if (once(current.fileAtRename, current.fileMade, here))
        makeTheirs(AT_FDCWD, target);
}

/// Before a rename of `source` onto `target`: another user may put a link under the temporary's name.
void swapAtRename(const char* source, const char* target) {
    Settings& current = settings();
    if (once(current.swapAtRename, current.swappedAtRename, [&] { return movesTemporaryOntoChosen(source, target); }))
        putVictimAt(source);
}

/// What happens before a rename of `source` onto `target`: -1 with errno set if it is to fail.
int beforeRename(const char* source, const char* target) {
    Settings& current = settings();
    if (current.logSyncs)
        tellPaths("moves", source, target);
    if (current.folderAtRename && !current.folderMade) {
        const char* chosen = strcmp(baseName(target), current.file) == 0   ? target
                             : strcmp(baseName(source), current.file) == 0 ? source
                                                                           : nullptr;
        if (chosen) {
            current.folderMade = true;
            const int savedErrno = errno;
            (void)unlink(chosen);
            (void)mkdir(chosen, 0777);
            errno = savedErrno;
        }
    }
    makeFileAtRename(source, target);
    swapAtRename(source, target);
    if (isRecord(target))
        current.recordPlaced = true;
    if (isTemporary(target) || isRecord(target))
        return 0;
    if (once(current.commitFails, current.commitFailed, [&] { return current.recordPlaced; })) {
        tell("refused the rename onto", target);
        errno = EIO;
        return -1;
    }
    if (once(current.renameFails, current.renameFailed, [&] { return strcmp(baseName(target), current.file) == 0; })) {
        tell("refused the rename onto", target);
        errno = EIO;
        return -1;
    }
    const bool everyUndo = strcmp(current.undo, "*") == 0;
    if (current.undoFails && current.renameFailed && (everyUndo || !current.undoFailed) &&
        (everyUndo || strcmp(baseName(target), current.undo) == 0)) {
        current.undoFailed = true;
        tell("refused the rename back onto", target);
        errno = EIO;
        return -1;
    }
    raiseOnce(current.signalAtRename);
    if (current.logRenames)
        tell("renames onto", target);
    ++current.renamesOntoOutputs;
    return 0;
}

/// `call`, which moves or links `from` onto `to`, as a rename: with what the behaviours do before and after one.
template<typename Call>
int asRename(const char* from, const char* to, Call call) {
    if (beforeRename(from, to) != 0)
        return -1;
    const int result = call();
    if (!isTemporary(to) && !isRecord(to))
        afterRename(result);
    return result;
}

/// A new temporary, just made at `path` with O_EXCL, raises the signal.
void afterTemporaryMade(const char* path, int flags, int result) {
    if (result >= 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) && settings().signalAtTemporary &&
        isChosenTemporary(path))
        raiseOnce(true);
}

/// The new file at `path` in `folder`, just made with O_EXCL, is replaced by a link to the victim; or a lock file that
/// may have just been made raises the signal.
void afterCreate(int folder, const char* path, int flags, int result) {
    const Settings& current = settings();
    if (current.logSyncs && result >= 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
        tellPaths("creates", path);
    if (result >= 0 && (flags & O_CREAT) != 0 && isLockFile(path))
        raiseOnce(current.signalAtLock);
    afterTemporaryMade(path, flags, result);
    if (result < 0 || !current.swapTemporary || (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL))
        return;
    // Only names that hold their folder: the program names its temporaries so.
    if ((folder == AT_FDCWD || path[0] == '/') && isChosenTemporary(path))
        putVictimAt(path);
}

bool isLockRequest(int command) {
    return command == F_SETLK || command == F_SETLKW || command == F_GETLK || command == F_OFD_SETLK ||
           command == F_OFD_SETLKW || command == F_OFD_GETLK;
}

bool canRead(int accessMode) {
    return accessMode == O_RDONLY || accessMode == O_RDWR;
}

bool canWrite(int accessMode) {
    return accessMode == O_WRONLY || accessMode == O_RDWR;
}

using Fcntl = int (*)(int, int, ...);

/// -1 with errno set if the stand-in refuses the lock that `command` asks for on `fd`.
int refuseLock(Fcntl next, int fd, int command, const void* argument) {
    const Settings& current = settings();
    if (!isLockRequest(command))
        return 0;
    if (current.noLocks) {
        errno = ENOLCK;
        return -1;
    }
    const auto* range = static_cast<const struct flock*>(argument);
    if (current.nfs && range && command != F_GETLK && command != F_OFD_GETLK) {
        const int accessMode = next(fd, F_GETFL) & O_ACCMODE;
        if ((range->l_type == F_WRLCK && !canWrite(accessMode)) || (range->l_type == F_RDLCK && !canRead(accessMode))) {
            errno = EBADF;
            return -1;
        }
    }
    return 0;
}

bool isWaitingLockRequest(int command) {
    return command == F_SETLKW || command == F_OFD_SETLKW;
}

/// Whether the lock request `command` is to return EINTR without asking the kernel.
bool interruptsWait(int command) {
    Settings& current = settings();
    return once(current.eintrAtWait, current.waitInterrupted, [&] { return isWaitingLockRequest(command); });
}

/// The first shared lock on a temporary, just taken on `fd`: another file takes its name.
void swapAtCleanUp(int fd, const struct flock* range) {
    Settings& current = settings();
    char path[LONGEST];
    const auto here = [&] { return range && range->l_type == F_RDLCK && pathOf(fd, path) && isTemporary(path); };
    if (!once(current.swapAtCleanUp, current.swappedAtCleanUp, here))
        return;
    char theirs[LONGEST + 16];
    snprintf(theirs, sizeof theirs, "%s.theirs", path);
    makeTheirs(AT_FDCWD, theirs);
    static auto move = real<int (*)(const char*, const char*)>("rename");
    const int savedErrno = errno;
    (void)move(theirs, path);
    errno = savedErrno;
}

/// What happens once the lock request `command` on `fd` did what `result` says.
void afterLockRequest(int fd, int command, const void* argument, int result) {
    if (result != 0)
        return;
    if (isWaitingLockRequest(command))
        settings().lockWaited = true;
    if (command == F_SETLK || command == F_OFD_SETLK)
        swapAtCleanUp(fd, static_cast<const struct flock*>(argument));
}

int fcntlThrough(Fcntl next, int fd, int command, void* argument) {
    if (refuseLock(next, fd, command, argument) != 0)
        return -1;
    if (interruptsWait(command)) {
        errno = EINTR;
        return -1;
    }
    Settings& current = settings();
    if (once(current.stopAtWait, current.waitStopped, [&] { return isWaitingLockRequest(command); })) {
        const int savedErrno = errno;
        raise(SIGSTOP);
        errno = savedErrno;
    }
    const int result = next(fd, command, argument);
    afterLockRequest(fd, command, argument, result);
    return result;
}

/// Whether the write into `fd` is to return EINTR without writing.
bool interruptsWrite(int fd) {
    Settings& current = settings();
    return once(current.eintrAtWrite, current.writeInterrupted, [&] { return isOfChosenTemporary(fd); });
}

/// Whether the close of `fd` is to fail once it has closed it.
bool closeFails(int fd) {
    Settings& current = settings();
    return once(current.closeFails, current.closeFailed, [&] { return isOfChosenTemporary(fd); });
}

/// The mode of a new file, which open's callers pass only where one is created.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

/// What `result`, a look at a file system that filled in `system`, gives: with nfs, that it is NFS; with no-modes, that
/// it is FUSE, or with as-fat FAT.
template<typename System>
int asSystem(int result, System* system) {
    if (result == 0 && settings().nfs)
        system->f_type = 0x6969;
    if (result == 0 && settings().noModes)
        system->f_type = settings().asFat ? 0x4D44 : 0x65735546;
    return result;
}

/// `mode`, of a file or a folder, as no-modes shows it.
template<typename Mode>
Mode shownMode(Mode mode) {
    return settings().noModes && (S_ISREG(mode) || S_ISDIR(mode)) ? Mode((mode & S_IFMT) | 0777) : mode;
}

/// `result`, of a stat that found `status`, which no-modes shows with its own mode.
int shown(int result, struct stat* status) {
    if (result == 0)
        status->st_mode = shownMode(status->st_mode);
    return result;
}

/// What a change of a mode gives: with no-modes, ENOSYS, as a file system that keeps none may refuse it.
template<typename Change>
int modeChanged(Change change) {
    if (!settings().noModes)
        return change();
    errno = ENOSYS;
    return -1;
}

/// `result`, of a stat that found `status`: EIO where that is on the file system that disk-gone-at-step took away.
int ofAGoneDisk(int result, const struct stat& status) {
    const Settings& current = settings();
    if (result != 0 || !current.diskGone || status.st_dev != current.goneDevice)
        return result;
    errno = EIO;
    return -1;
}

/// Whether the descriptor `fd` is on the file system of STANDIN_VICTIM, or no STANDIN_VICTIM is named.
bool isOnTheVictimsSystem(int fd) {
    struct stat of {};
    struct stat victim {};
    const char* path = settings().victim;
    return path[0] == '\0' || (fstat(fd, &of) == 0 && stat(path, &victim) == 0 && of.st_dev == victim.st_dev);
}

} // namespace

extern "C" {

int fcntl(int fd, int command, ...) {
    static auto next = real<Fcntl>("fcntl");
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return fcntlThrough(next, fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
    static auto next = real<Fcntl>("fcntl64");
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return fcntlThrough(next, fd, command, argument);
}

int flock(int fd, int operation) {
    static auto next = real<int (*)(int, int)>("flock");
    const Settings& current = settings();
    if (current.noLocks) {
        errno = ENOLCK;
        return -1;
    }
    // NFS emulates it by a lock on the whole file.
    if (current.nfs && (operation & LOCK_EX) != 0 && !canWrite(fcntl(fd, F_GETFL) & O_ACCMODE)) {
        errno = EBADF;
        return -1;
    }
    return next(fd, operation);
}

int open(const char* path, int flags, ...) {
    static auto next = real<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    const bool made = creates(AT_FDCWD, path, flags);
    const int result = opened(next(path, flags, mode), made, AT_FDCWD, path);
    afterCreate(AT_FDCWD, path, flags, result);
    return result;
}

int open64(const char* path, int flags, ...) {
    static auto next = real<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    const bool made = creates(AT_FDCWD, path, flags);
    const int result = opened(next(path, flags, mode), made, AT_FDCWD, path);
    afterCreate(AT_FDCWD, path, flags, result);
    return result;
}

int openat(int folder, const char* path, int flags, ...) {
    static auto next = real<int (*)(int, const char*, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    const bool made = creates(folder, path, flags);
    const int result = opened(next(folder, path, flags, mode), made, folder, path);
    afterCreate(folder, path, flags, result);
    return result;
}

int openat64(int folder, const char* path, int flags, ...) {
    static auto next = real<int (*)(int, const char*, int, ...)>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    const bool made = creates(folder, path, flags);
    const int result = opened(next(folder, path, flags, mode), made, folder, path);
    afterCreate(folder, path, flags, result);
    return result;
}

int unlink(const char* path) {
    static auto next = real<int (*)(const char*)>("unlink");
    Settings& current = settings();
    if (current.logSyncs)
        tellPaths("unlinks", path);
    if (current.recordRemovalFails && isRecord(path) && current.recordsRemoved++ > 0) {
        current.renameFailed = true;
        tell("refused the removal of", path);
        errno = EIO;
        return -1;
    }
    if (isLockFile(path))
        raiseOnce(settings().signalAtUnlock);
    const int result = stepped(next(path), "unlink", AT_FDCWD, path);
    if (result == 0 && isLockFile(path))
        afterLockRemoved(AT_FDCWD, path);
    return result;
}

int unlinkat(int folder, const char* path, int flags) {
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    if (isLockFile(path))
        raiseOnce(settings().signalAtUnlock);
    const int result = stepped(next(folder, path, flags), "unlinkat", folder, path);
    if (result == 0 && isLockFile(path))
        afterLockRemoved(folder, path);
    return result;
}

int rename(const char* from, const char* to) {
    static auto next = real<int (*)(const char*, const char*)>("rename");
    return asRename(from, to, [&] { return stepped(next(from, to), "rename", AT_FDCWD, from, AT_FDCWD, to); });
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return asRename(from, to, [&] {
        return stepped(next(fromFolder, from, toFolder, to), "renameat", fromFolder, from, toFolder, to);
    });
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const Settings& current = settings();
    if ((current.nfs && flags != 0) || (current.noNoReplace && (flags & RENAME_NOREPLACE) != 0)) {
        makeFileAtRename(from, to);
        errno = EINVAL;
        return -1;
    }
    return asRename(from, to, [&] {
        return stepped(next(fromFolder, from, toFolder, to, flags), "renameat2", fromFolder, from, toFolder, to);
    });
}

int fsync(int fd) {
    static auto next = real<int (*)(int)>("fsync");
    Settings& current = settings();
    if (once(current.eintrAtSync, current.syncInterrupted, [] { return true; })) {
        errno = EINTR;
        return -1;
    }
    tellDescriptor("syncs", fd);
    if (refusesSync(fd)) {
        errno = EIO;
        return -1;
    }
    return steppedOn(next(fd), "fsync", fd);
}

int fdatasync(int fd) {
    static auto next = real<int (*)(int)>("fdatasync");
    tellDescriptor("syncs", fd);
    if (refusesSync(fd)) {
        errno = EIO;
        return -1;
    }
    return steppedOn(next(fd), "fdatasync", fd);
}

int syncfs(int fd) {
    static auto next = real<int (*)(int)>("syncfs");
    Settings& current = settings();
    if (current.syncfsFails && isOnTheVictimsSystem(fd)) {
        ++current.syncsOfSystems;
        if (current.at == 0 || current.at == current.syncsOfSystems) {
            errno = EIO;
            return -1;
        }
    }
    tellDescriptor("syncs all of", fd);
    return steppedOn(next(fd), "syncfs", fd);
}

int statfs(const char* path, struct statfs* system) {
    static auto next = real<int (*)(const char*, struct statfs*)>("statfs");
    return asSystem(next(path, system), system);
}

int statfs64(const char* path, struct statfs64* system) {
    static auto next = real<int (*)(const char*, struct statfs64*)>("statfs64");
    return asSystem(next(path, system), system);
}

int fstatfs(int fd, struct statfs* system) {
    static auto next = real<int (*)(int, struct statfs*)>("fstatfs");
    return asSystem(next(fd, system), system);
}

int fstatfs64(int fd, struct statfs64* system) {
    static auto next = real<int (*)(int, struct statfs64*)>("fstatfs64");
    return asSystem(next(fd, system), system);
}

int sync_file_range(int fd, off64_t offset, off64_t count, unsigned flags) {
    static auto next = real<int (*)(int, off64_t, off64_t, unsigned)>("sync_file_range");
    tellDescriptor((flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0 ? "syncs" : "starts", fd);
    if ((flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0 && (refusesSync(fd))) {
        errno = EIO;
        return -1;
    }
    return steppedOn(next(fd, offset, count, flags), "sync_file_range", fd);
}

int link(const char* from, const char* to) {
    static auto next = real<int (*)(const char*, const char*)>("link");
    if (settings().noLinks) {
        makeFileAtRename(from, to);
        errno = EPERM;
        return -1;
    }
    return asRename(from, to, [&] { return stepped(next(from, to), "link", AT_FDCWD, from, AT_FDCWD, to); });
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (settings().noLinks) {
        makeFileAtRename(from, to);
        errno = EPERM;
        return -1;
    }
    return asRename(from, to, [&] {
        return stepped(next(fromFolder, from, toFolder, to, flags), "linkat", fromFolder, from, toFolder, to);
    });
}

// glibc's remove() unlinks or removes a folder through calls of its own, which nothing else here sees.
int remove(const char* path) {
    static auto next = real<int (*)(const char*)>("remove");
    return stepped(next(path), "remove", AT_FDCWD, path);
}

int mkdir(const char* path, mode_t mode) {
    static auto next = real<int (*)(const char*, mode_t)>("mkdir");
    return stepped(next(path, mode), "mkdir", AT_FDCWD, path);
}

int mkdirat(int folder, const char* path, mode_t mode) {
    static auto next = real<int (*)(int, const char*, mode_t)>("mkdirat");
    return stepped(next(folder, path, mode), "mkdirat", folder, path);
}

int rmdir(const char* path) {
    static auto next = real<int (*)(const char*)>("rmdir");
    return stepped(next(path), "rmdir", AT_FDCWD, path);
}

ssize_t write(int fd, const void* data, size_t count) {
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (settings().tooLarge && count > 0 && isOfChosenTemporary(fd)) {
        errno = EFBIG;
        return -1;
    }
    if (interruptsWrite(fd)) {
        errno = EINTR;
        return -1;
    }
    const ssize_t written = next(fd, data, count);
    Settings& current = settings();
    const auto grown = [&] {
        struct stat status {};
        return written > 0 && isOfChosenTemporary(fd) && fstat(fd, &status) == 0 &&
               status.st_size >= off_t(current.stop);
    };
    if (once(current.stopAtSize, current.sizeStopped, grown)) {
        const int savedErrno = errno;
        raise(SIGSTOP);
        errno = savedErrno;
    }
    return written;
}

ssize_t read(int fd, void* data, size_t count) {
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    return afterRead(fd, next(fd, data, count));
}

ssize_t pread(int fd, void* data, size_t count, off_t offset) {
    static auto next = real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return afterRead(fd, next(fd, data, count, offset));
}

ssize_t pread64(int fd, void* data, size_t count, off64_t offset) {
    static auto next = real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return afterRead(fd, next(fd, data, count, offset));
}

int close(int fd) {
    static auto next = real<int (*)(int)>("close");
    // As Linux does, the descriptor is gone also when the close fails.
    const bool fails = closeFails(fd) || (settings().recordCloseFails && isRecordTemporary(fd));
    const int result = next(fd);
    if (fails && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}

int lstat(const char* path, struct stat* status) {
    static auto next = real<int (*)(const char*, struct stat*)>("lstat");
    const Settings& current = settings();
    raiseOnce(current.signalAfterWait && current.lockWaited && isLockFile(path));
    return shown(ofAGoneDisk(next(path, status), *status), status);
}

int stat(const char* path, struct stat* status) {
    static auto next = real<int (*)(const char*, struct stat*)>("stat");
    return shown(ofAGoneDisk(next(path, status), *status), status);
}

int fstat(int fd, struct stat* status) {
    static auto next = real<int (*)(int, struct stat*)>("fstat");
    return shown(next(fd, status), status);
}

int fstatat(int folder, const char* path, struct stat* status, int flags) {
    static auto next = real<int (*)(int, const char*, struct stat*, int)>("fstatat");
    return shown(next(folder, path, status, flags), status);
}

int statx(int folder, const char* path, int flags, unsigned mask, struct statx* status) {
    static auto next = real<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
    const int result = next(folder, path, flags, mask, status);
    if (result == 0)
        status->stx_mode = shownMode(status->stx_mode);
    return result;
}

int chmod(const char* path, mode_t mode) {
    static auto next = real<int (*)(const char*, mode_t)>("chmod");
    return modeChanged([&] { return next(path, mode); });
}

int fchmod(int fd, mode_t mode) {
    static auto next = real<int (*)(int, mode_t)>("fchmod");
    return modeChanged([&] { return next(fd, mode); });
}

int fchmodat(int folder, const char* path, mode_t mode, int flags) {
    static auto next = real<int (*)(int, const char*, mode_t, int)>("fchmodat");
    return modeChanged([&] { return next(folder, path, mode, flags); });
}

ssize_t flistxattr(int fd, char* names, size_t size) {
    static auto next = real<ssize_t (*)(int, char*, size_t)>("flistxattr");
    if (settings().noXattrs) {
        errno = ENOTSUP;
        return -1;
    }
    return next(fd, names, size);
}

ssize_t listxattr(const char* path, char* names, size_t size) {
    static auto next = real<ssize_t (*)(const char*, char*, size_t)>("listxattr");
    if (settings().noXattrs) {
        errno = ENOTSUP;
        return -1;
    }
    return next(path, names, size);
}

} // extern "C"
