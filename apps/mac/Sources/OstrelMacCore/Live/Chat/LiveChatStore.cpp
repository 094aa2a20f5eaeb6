/*
 * Keeps one map from a compositor's address to its session and a weak reference to the compositor,
 * and builds missing sessions through a factory. A request sweeps expired entries, then looks up,
 * then builds. The executor constructor merely supplies makeSession as that factory, so sessions
 * from a custom factory are stored, swept and stopped the same way.
 */
#include "Live/Chat/LiveChatStore.hpp"

#include "Live/Chat/ChatAssistant.hpp"
#include "Live/Chat/ChatAssistantWorkspace.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/Chat/ChatSnapshot.hpp"
#include "Support/FileManager.hpp"

namespace ostrel {

LiveChatStore::LiveChatStore(MainExecutor& main, FileManager& fileManager)
    : LiveChatStore([&main, &fileManager](const std::filesystem::path& home) {
        // Runs at each first request of a compositor, long after construction, through the
        // captured references.
        return makeSession(home, main, fileManager);
    })
{
}

LiveChatStore::LiveChatStore(SessionFactory factory) : m_factory(std::move(factory)) {}

LiveChatStore& LiveChatStore::shared(MainExecutor& main)
{
    static LiveChatStore store(main, FileManager::standard());
    return store;
}

std::shared_ptr<ChatSession> LiveChatStore::session(const std::shared_ptr<Compositor>& compositor,
    const std::filesystem::path& home)
{
    // Before the lookup, so a new compositor at a released one's address never gets its session.
    std::erase_if(m_entries, [](auto& item) {
        if (!item.second.compositor.expired())
            return false;
        // Stopped explicitly because someone else may still hold the session, in which case
        // erasing the entry would not end it.
        item.second.session->stopAll();
        return true;
    });
    const auto found = m_entries.find(compositor.get());
    if (found != m_entries.end())
        return found->second.session;
    // Built before the map is touched, so a factory that throws leaves no half-filled entry.
    auto made = m_factory(home);
    m_entries[compositor.get()] = {compositor, made};
    return made;
}

void LiveChatStore::stopAll()
{
    for (auto& [key, entry] : m_entries)
        entry.session->stopAll();
}

std::shared_ptr<ChatSession> LiveChatStore::makeSession(const std::filesystem::path& home, MainExecutor& main,
    FileManager& fileManager)
{
    const auto assistant = ChatAssistant::make(ChatAssistantWorkspace::answers(home, fileManager), main);
    auto snapshot = std::make_shared<ChatSnapshot>(home, ChatRedactor {}, fileManager);
    ChatSessionSetup setup;
    setup.assistant = assistant;
    return std::make_shared<ChatSession>(std::move(snapshot), main, std::move(setup));
}

} // namespace ostrel
