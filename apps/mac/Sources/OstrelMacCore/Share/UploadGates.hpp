// The process-wide lock and id sets of the upload side, in memory only (every launch starts with
// them empty):
// - UploadFileLock: held by whoever changes upload-queue.json, from its load to its save. It
//   excludes threads of this process, not other processes, and is not recursive (code that holds
//   it calls the …Unlocked operations).
// - UploadCancelGate: ids of rows the user cancelled; a running share checks it and stops.
// - UploadDirectGate: ids of rows a direct share is working on outside the step machine, so their
//   "uploading" state is not mistaken for one left over from an interrupted run.
// - UploadEmailGate: per row id, the recipients already sent (or being sent) its link this run,
//   stored trimmed and lower-cased.
//
// Each set takes its own mutex for each operation and calls nothing while holding it. Lock order:
// a set's mutex may be taken while UploadFileLock is held, never the reverse. Any thread.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace ostrel {

class UploadFileLock {
public:
    [[nodiscard]] static std::mutex& shared();
};

class UploadCancelGate {
public:
    [[nodiscard]] static UploadCancelGate& shared();

    void mark(std::string_view id); // an empty id is added too
    void clear(std::string_view id);
    [[nodiscard]] bool contains(std::string_view id) const;

private:
    mutable std::mutex m_mutex;
    std::set<std::string, std::less<>> m_ids;
};

class UploadDirectGate {
public:
    [[nodiscard]] static UploadDirectGate& shared();

    void mark(std::string_view id); // an empty id is ignored
    void clear(std::string_view id);
    [[nodiscard]] bool contains(std::string_view id) const; // false for an empty id

private:
    mutable std::mutex m_mutex;
    std::set<std::string, std::less<>> m_ids;
};

class UploadEmailGate {
public:
    [[nodiscard]] static UploadEmailGate& shared();

    // The recipient is trimmed and lower-cased first; an empty id or recipient does nothing.
    void mark(std::string_view id, std::string_view recipient);
    // Removes the id's entry once its last recipient goes.
    void unmark(std::string_view id, std::string_view recipient);
    void clear(std::string_view id);
    [[nodiscard]] bool contains(std::string_view id, std::string_view recipient) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::set<std::string>, std::less<>> m_sent;
};

} // namespace ostrel
