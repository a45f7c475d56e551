#include "generator/support/RunFolders.h"

#include "generator/support/GeneratorRun.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/SignalCleanup.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace tsvl::test {

size_t countOf(std::string_view text, std::string_view part) {
    size_t count = 0;
    // The search goes on behind each find, so "aaa" holds "aa" once. `part` must not be empty, or
    // the search would never move on.
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

size_t renamesOntoOutputsIn(const std::string& errors) {
    return countOf(errors, "standin: renames onto '");
}

bool isTemporary(const std::filesystem::path& path) {
    const std::string name = path.filename();
    // All three marks are needed, as in ".a.vcd.vigil-gen-x.tmp": the lock file also starts with a
    // dot but has neither the hyphen nor the ending.
    return name.starts_with('.') && name.find(".vigil-gen-") != std::string::npos && name.ends_with(".tmp");
}

Fingerprint withoutSeeds(Fingerprint entries) {
    for (auto& [path, what] : entries)
        if (path.ends_with("_fuzzing.testvectors") || path.ends_with("Fuzzing.vcd"))
            what = "random";
        else if (path.ends_with(".vcd") && what.starts_with("$date\n"))
            what.erase(0, what.find("$end"));
    return entries;
}

AnotherRunsLock::AnotherRunsLock(const std::filesystem::path& folder) : m_file(folder / ".vigil-gen.lock") {
    m_fd = open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A length of 0 covers the whole file however it grows, and the zeroed l_pid is what the F_OFD
    // commands ask for. Such a lock belongs to the open file, not to the process, so closing
    // another descriptor of the same file does not drop it. F_OFD_SETLK does not wait: if another
    // holds the lock, held() is false.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (m_fd >= 0 && fcntl(m_fd, F_OFD_SETLK, &whole) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

void AnotherRunsLock::release() {
    // The destructor calls this too, so it must do nothing after an earlier release or after
    // abandon(), which leaves the file in place on purpose.
    if (m_fd < 0)
        return;
    std::error_code ignored;
    std::filesystem::remove(m_file, ignored);
    close(m_fd);
    m_fd = -1;
}

void AnotherRunsLock::abandon() {
    if (m_fd < 0)
        return;
    close(m_fd);
    m_fd = -1;
}

pid_t startProgram(const std::filesystem::path& work, std::vector<std::string> arguments,
                   const std::filesystem::path& errors, const Start& how) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (how.output >= 0)
        posix_spawn_file_actions_adddup2(&actions, how.output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, how.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added. The change of folder comes last, so relative
    // paths for the output and the errors are taken from this process's folder, not from `work`.
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t ending;
    sigemptyset(&ending);
    // The ignored signal is left out, since resetting it to its default would undo what is set up
    // below.
    for (const int signal : utils::endingSignals())
        if (signal != how.ignored)
            sigaddset(&ending, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // The program inherits what this process ignores.
    struct sigaction previous {};
    if (how.ignored != 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(how.ignored, &ignore, &previous);
    }

    // Both insertions go to the front, so the last one comes first: the words of `through`, then
    // the program, then its arguments.
    const std::string program = generatorProgram();
    arguments.insert(arguments.begin(), program);
    arguments.insert(arguments.begin(), how.through.begin(), how.through.end());
    // argv points into the strings of `arguments`, which must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& word : arguments)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : how.environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawnp(&child, arguments.front().c_str(), &actions, &attributes, argv.data(),
                                   how.environment.empty() ? environ : envp.data());
    // This process ignores the signal only around the spawn. It is restored before the error is
    // checked, so that a throw does not leave it ignored.
    if (how.ignored != 0)
        sigaction(how.ignored, &previous, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "cannot run " + arguments.front());
    // SIGQUIT and SIGXCPU dump a core by default, which would be a new file in the folder.
    struct rlimit noCore {};
    // The child's limits are read first so that its hard limit stays as it is and only the soft
    // one drops to 0.
    if (prlimit(child, RLIMIT_CORE, nullptr, &noCore) == 0) {
        noCore.rlim_cur = 0;
        (void)prlimit(child, RLIMIT_CORE, &noCore, nullptr);
    }
    return child;
}

std::optional<std::pair<uid_t, gid_t>> user(const char* name) {
    // Each look-up overwrites the last one's answer.
    const passwd* entry = getpwnam(name);
    return entry ? std::optional(std::pair(entry->pw_uid, entry->pw_gid)) : std::nullopt;
}

std::optional<std::string> refusal(const std::vector<std::string>& probe) {
    // A probe that cannot even be started counts as a refusal, with the exception's text as the
    // reason.
    try {
        const CommandResult result = runCommand(probe);
        if (result.exitCode == 0)
            return std::nullopt;
        return result.output();
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::optional<std::string> whyNoAttribute(const std::string& flag) {
    const TempDir probe;
    const std::filesystem::path file = probe / "probe";
    utils::writeFile(file, "");
    // The flag is taken off again afterwards, because a file with "i" or "a" cannot be deleted,
    // which would keep the folder from being cleared.
    if (auto refused = refusal({"chattr", '+' + flag, file}))
        return refused;
    (void)runCommand({"chattr", '-' + flag, file});
    return std::nullopt;
}

Attribute::Attribute(std::filesystem::path path, std::string flag) : m_path(std::move(path)), m_flag(std::move(flag)) {
    const CommandResult set = runCommand({"chattr", '+' + m_flag, m_path});
    // A failure is reported to the test but does not end it, so the test has to look at held()
    // before it relies on the attribute.
    m_held = set.exitCode == 0;
    EXPECT_TRUE(m_held) << set.err;
}

Attribute::~Attribute() {
    (void)runCommand({"chattr", '-' + m_flag, m_path});
}

std::vector<std::string> runAs(const std::pair<uid_t, gid_t>& runner, const std::string& groups) {
    // For the runner 4242 and 5000 without groups this gives "setpriv --reuid=4242 --regid=5000
    // --clear-groups". The program's own words are added behind it.
    return {"setpriv", "--reuid=" + std::to_string(runner.first), "--regid=" + std::to_string(runner.second),
            groups.empty() ? "--clear-groups" : "--groups=" + groups};
}

int waitFor(pid_t child) {
    return exitCodeOf(waitForStatus(child));
}

int waitForStatus(pid_t child) {
    int status = 0;
    // This reaps the child, so each child may be waited for just once.
    waitpid(child, &status, 0);
    return status;
}

bool stops(pid_t child, int* ended) {
    int status = 0;
    // WUNTRACED makes waitpid() return for a stop as well. After true the child still exists and
    // must be continued or killed, then waited for; after false it is already reaped, and `ended`
    // is the one place its status is kept.
    if (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status))
        return true;
    if (ended)
        *ended = status;
    return false;
}

int privateMounts() {
    // The static runs this once, and later calls give the same answer. Marking all mounts private
    // is needed because a new namespace may still share them with the old one, and a test's mounts
    // would then show up outside.
    static const int refusal =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
    return refusal;
}

} // namespace tsvl::test
