#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace tsvl::utils {

/// The files and folders that a signal which ends the process removes first: what a run has begun and not yet put in
/// place. A handler reads the list at any time, so it changes only while the signals are held.
class RemovalList {
public:
    RemovalList() = default;
    RemovalList(const RemovalList&) = delete;
    RemovalList& operator=(const RemovalList&) = delete;

    void addFile(std::string path);
    void removeFile(const std::string& path);
    /// A folder that was created for the files; it goes once they have gone, if nothing else is in it.
    void addFolder(std::string path);
    void removeFolder(const std::string& path);
    [[nodiscard]] const std::vector<std::string>& folders() const { return m_folders; }

    /// Removes every file, then every folder, the newest first. Safe in a signal handler.
    void removeAll() const noexcept;
    /// Forgets everything without removing it.
    void clear();

private:
    std::vector<std::string> m_files;
    std::vector<std::string> m_folders;
};

/// Removes the file `path` and forgets it in `removals`, if given, in one step for a signal: a signal must never remove
/// what another process took the name for since.
void removeListed(const std::string& path, RemovalList* removals) noexcept;

/// While it lives, each signal that ends the process (all but SIGKILL and SIGSTOP, and those that the program found
/// ignored when this began, as under `nohup`) first removes what `removals` lists, then takes the action it had before:
/// the process ends by that signal, as its parent expects. SIGXFSZ is left to the program.
class CleanupOnSignals {
public:
    /// Throws a std::logic_error while another lives: a process has one set of handlers.
    explicit CleanupOnSignals(const RemovalList& removals);
    ~CleanupOnSignals();
    CleanupOnSignals(const CleanupOnSignals&) = delete;
    CleanupOnSignals& operator=(const CleanupOnSignals&) = delete;

private:
    std::vector<std::pair<int, struct sigaction>> m_previous;
};

/// While it lives, the signals that can end the process from outside are held back, and take effect when it ends. One
/// made while another lives in its thread changes nothing: the signals are held from the first until the last ends.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

/// Every signal whose default action ends the process and that can be caught, SIGXFSZ aside.
[[nodiscard]] const std::vector<int>& endingSignals();

} // namespace tsvl::utils
