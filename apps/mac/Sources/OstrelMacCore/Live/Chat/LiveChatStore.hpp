// Gives every compositor (one per studio window) exactly one live chat session for its life, with
// the answer book store of its data home, a chat assistant, a redactor and the snapshot writer.
// The store owns the sessions and never keeps a compositor alive: a released compositor's session
// is stopped and dropped by the next request from any window, or at quit by stopAll(), which the
// application calls when it is about to quit. Main thread only; no lock.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace ostrel {

class ChatSession;
class Compositor;
class FileManager;
class MainExecutor;

class LiveChatStore {
public:
    // Builds the session of a new compositor for `home`.
    using SessionFactory = std::function<std::shared_ptr<ChatSession>(const std::filesystem::path& home)>;

    // Sessions with the standard assistant, providers and snapshot writer; `main` and
    // `fileManager` must outlive the store.
    LiveChatStore(MainExecutor& main, FileManager& fileManager);
    explicit LiveChatStore(SessionFactory factory);

    // The one store of the application, made with its main executor on first use.
    static LiveChatStore& shared(MainExecutor& main);

    // The compositor's session, made on its first request; later requests get the same one
    // whatever `home` they pass. Sweeps released compositors' sessions first.
    [[nodiscard]] std::shared_ptr<ChatSession> session(const std::shared_ptr<Compositor>& compositor,
        const std::filesystem::path& home);
    // Stops every stored session, released compositors' too; the entries stay.
    void stopAll();
    [[nodiscard]] std::size_t count() const { return m_entries.size(); }

    // The standard session of `home`: the home's answer book store, the on-device wording
    // assistant, an empty redactor and the home's snapshot writer.
    [[nodiscard]] static std::shared_ptr<ChatSession> makeSession(const std::filesystem::path& home, MainExecutor& main,
        FileManager& fileManager);

private:
    struct Entry {
        std::weak_ptr<Compositor> compositor;
        std::shared_ptr<ChatSession> session;
    };

    SessionFactory m_factory;
    std::map<const Compositor*, Entry> m_entries;
};

} // namespace ostrel
