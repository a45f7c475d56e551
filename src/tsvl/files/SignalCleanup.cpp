#include "tsvl/files/SignalCleanup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <unistd.h>

namespace tsvl::utils {

namespace {

/// The list that the handlers empty, and each signal's action before them. Only one CleanupOnSignals lives at a time.
const RemovalList* activeRemovals = nullptr;
std::array<struct sigaction, NSIG> previousActions{};
/// The SignalsHeld that live in this thread, and its mask of signals from before the first of them: each thread has a
/// mask of its own.
thread_local int livingHolds = 0;
thread_local sigset_t maskBeforeHolds{};

/// Faults of the program itself: holding them back would not stop them.
bool isSynchronous(int signal) {
    return signal == SIGILL || signal == SIGTRAP || signal == SIGBUS || signal == SIGFPE || signal == SIGSEGV ||
           signal == SIGSYS;
}

extern "C" void removeThenEnd(int signal) {
    const int savedErrno = errno;
    if (activeRemovals)
        activeRemovals->removeAll();
    // The earlier action takes the signal once this handler returns: the default ends the process, and a handler that
    // was there before, such as a sanitizer's report of a fault, runs as it would have.
    sigaction(signal, &previousActions[size_t(signal)], nullptr);
    raise(signal);
    errno = savedErrno;
}

} // namespace

const std::vector<int>& endingSignals() {
    static const std::vector<int> signals = [] {
        std::vector<int> all = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGSTKFLT};
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
            all.push_back(signal);
        return all;
    }();
    return signals;
}

void RemovalList::addFile(std::string path) {
    const SignalsHeld held;
    m_files.push_back(std::move(path));
}

void RemovalList::removeFile(const std::string& path) {
    const SignalsHeld held;
    std::erase(m_files, path);
}

void RemovalList::addFolder(std::string path) {
    const SignalsHeld held;
    m_folders.push_back(std::move(path));
}

void RemovalList::removeFolder(const std::string& path) {
    const SignalsHeld held;
    std::erase(m_folders, path);
}

void removeListed(const std::string& path, RemovalList* removals) noexcept {
    const SignalsHeld held;
    (void)unlink(path.c_str());
    if (removals)
        removals->removeFile(path);
}

void RemovalList::removeAll() const noexcept {
    for (const std::string& file : m_files)
        (void)unlink(file.c_str());
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
        (void)rmdir(folder->c_str());
}

void RemovalList::clear() {
    const SignalsHeld held;
    m_files.clear();
    m_folders.clear();
}

CleanupOnSignals::CleanupOnSignals(const RemovalList& removals) {
    // A second would take the first's handler for the action before it, and a signal would never reach the default.
    if (activeRemovals)
        throw std::logic_error("a signal clean-up is already active in this process");
    activeRemovals = &removals;
    struct sigaction action {};
    action.sa_handler = removeThenEnd;
    sigfillset(&action.sa_mask);
    for (const int signal : endingSignals()) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN)
            continue;
        previousActions[size_t(signal)] = previous;
        m_previous.emplace_back(signal, previous);
        sigaction(signal, &action, nullptr);
    }
}

CleanupOnSignals::~CleanupOnSignals() {
    for (const auto& [signal, previous] : m_previous)
        sigaction(signal, &previous, nullptr);
    activeRemovals = nullptr;
}

SignalsHeld::SignalsHeld() {
    if (livingHolds++ > 0)
        return;
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : endingSignals())
        if (!isSynchronous(signal))
            sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &maskBeforeHolds);
}

SignalsHeld::~SignalsHeld() {
    if (--livingHolds == 0)
        sigprocmask(SIG_SETMASK, &maskBeforeHolds, nullptr);
}

} // namespace tsvl::utils
