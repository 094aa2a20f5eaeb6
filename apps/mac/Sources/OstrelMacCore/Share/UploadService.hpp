// The one long-lived driver of the durable upload queue. It pumps upload-queue.json on its own
// serial work queue ("com.ostrel.upload"): step after step (UploadDesk::step) until nothing is due,
// and when failed rows wait for a later attempt it arms a one-shot timer that kicks the pump again
// at the earliest one. It is also the door through which the studio touches the queue: a finished
// quick take, a manual share, cancel, revoke and resume.
//
// No operation returns a result or throws: outcomes go into the queue file and out through the two
// handlers, always on the main thread through the main executor (onChange before onLink within a
// step). A damaged queue file stops the pump and is left byte for byte; the change it announces
// lets the library page read the file and name the damage.
//
// Threads: the public operations may be called from any thread (the main one in practice); they do
// only local file work there, and every request runs on the work queue. Handlers are set on the
// main thread and run there. The destructor lets queued work finish and joins the work queue.
#pragma once

#include "Share/UploadJob.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ostrel {

class Clock;
class FileManager;
class MainExecutor;
class MainTimer;
class SerialQueue;
class ShareTransport;
struct LegacyPaths;

class UploadService : public std::enable_shared_from_this<UploadService> {
public:
    using LinkHandler = std::function<void(const UploadJob& job)>;
    using ChangeHandler = std::function<void()>;

    // The main executor runs the handlers and the timer the retries; without them (before the
    // shell attaches them) changes are announced to nobody and retries wait for the next kick.
    struct Environment {
        MainExecutor* mainExecutor = nullptr;
        MainTimer* timer = nullptr;
        Clock* clock = nullptr;             // none: the system clock
        FileManager* fileManager = nullptr; // none: the process's file manager
    };

    [[nodiscard]] static std::shared_ptr<UploadService> make(std::shared_ptr<ShareTransport> transport,
        Environment environment);
    // The process's service, made on first use over a CurlShareTransport.
    [[nodiscard]] static UploadService& shared();

    ~UploadService();
    UploadService(const UploadService&) = delete;
    UploadService& operator=(const UploadService&) = delete;

    // The shell hands over its main executor and timer once at start, before any handler is set.
    void attach(MainExecutor& mainExecutor, MainTimer& timer);

    // Main thread only; an empty handler removes it.
    void setOnLink(LinkHandler handler);
    void setOnChange(ChangeHandler handler);

    // Starts the pump on the work queue (automatic uploads allowed) and returns at once.
    void resume(const LegacyPaths& paths);
    // Queues the take for automatic upload when signed in and automatic upload is not off.
    void finishedQuick(const std::filesystem::path& movie, const LegacyPaths& paths, FileManager& fileManager);
    // Shares the take by hand: reuses its link (mailing the recipient), or queues it.
    void share(const std::string& path, const LegacyPaths& paths, const std::string& base,
        const std::optional<std::string>& email, FileManager& fileManager);
    // Marks the row cancelled (a running share stops at its next check).
    void cancel(const std::string& id, const LegacyPaths& paths, FileManager& fileManager);
    // Withdraws the row's video at the service; `transport` none: the service's own.
    void revoke(const std::string& id, const LegacyPaths& paths, std::shared_ptr<ShareTransport> transport,
        FileManager& fileManager);

private:
    UploadService(std::shared_ptr<ShareTransport> transport, Environment environment);

    void kick(const LegacyPaths& paths, bool automatic);
    void pump(const LegacyPaths& paths, bool automatic);
    void wait(const LegacyPaths& paths, bool automatic);
    void deliverExisting(const std::string& path, const std::string& base, const std::optional<std::string>& email,
        const std::optional<std::string>& account, const LegacyPaths& paths);
    [[nodiscard]] std::optional<UploadJob> linkedJob(const std::string& path, const std::string& base,
        const std::optional<std::string>& account, const LegacyPaths& paths) const;
    void rememberAccount(const std::string& path, const std::optional<std::string>& account, const LegacyPaths& paths);
    [[nodiscard]] bool holdsUnwrittenRetry(const LegacyPaths& paths, const UploadJob& job,
        std::chrono::system_clock::time_point failedAt);
    [[nodiscard]] UploadJob withHeldRetry(UploadJob row) const;
    [[nodiscard]] bool stopsForDamage(const LegacyPaths& paths);

    void postChange();
    void postLink(const UploadJob& job);
    [[nodiscard]] MainExecutor* mainExecutor() const;
    [[nodiscard]] MainTimer* timer() const;

    std::shared_ptr<ShareTransport> m_transport;
    Clock& m_clock;
    FileManager& m_fileManager;
    bool m_running = false; // work queue only

    // Failures upload-queue.json could not take (a read-only or full disk), by row id: the file
    // still shows the row's old retry time, so the wait keeps the new one here. Work queue only.
    struct HeldRetry {
        std::int64_t attempts = 0;
        double nextAttemptUnix = 0;
    };
    std::map<std::string, HeldRetry> m_heldRetries;

    mutable std::mutex m_mutex; // the attached executor and timer
    MainExecutor* m_mainExecutor = nullptr;
    MainTimer* m_timer = nullptr;

    LinkHandler m_onLink;     // main thread only
    ChangeHandler m_onChange; // main thread only

    // Last, so it is destroyed first: its destructor lets the work already posted (which uses the
    // members above) run to its end and joins the thread.
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace ostrel
