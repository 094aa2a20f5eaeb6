/*
 * Keeps a process-wide map from a normalized home path to its answer book store, filled on first
 * request, and checks destinations for a usable chat target.
 */
#include "Live/Chat/ChatAssistantWorkspace.hpp"

#include "Live/Chat/AnswerBook.hpp"
#include "Live/StreamPlatform.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <map>

namespace ostrel {

std::shared_ptr<AnswerBookStore> ChatAssistantWorkspace::answers(const std::filesystem::path& home,
    FileManager& fileManager)
{
    static std::map<std::string, std::shared_ptr<AnswerBookStore>> stores;
    const std::string key = std::filesystem::absolute(home).lexically_normal().string();
    // "/data/a/../b/" normalizes to "/data/b/" and loses its last slash, so it shares the entry of
    // "/data/b"; the root "/" is kept whole. Symbolic links are not resolved, so a linked path
    // gets its own store.
    auto& store = stores[key.size() > 1 && key.back() == '/' ? key.substr(0, key.size() - 1) : key];
    if (!store)
        store = std::make_shared<AnswerBookStore>(AnswerBook {}, home, fileManager);
    return store;
}

std::shared_ptr<AnswerBookStore> ChatAssistantWorkspace::answers(const std::filesystem::path& home)
{
    return answers(home, FileManager::standard());
}

bool ChatAssistantWorkspace::chatAvailable(const std::vector<StreamPresetRecord>& destinations)
{
    return std::any_of(destinations.begin(), destinations.end(), [](const StreamPresetRecord& record) {
        return StreamPlatforms::supportsChat(record.platform) && !isBlank(record.chatTarget);
    });
}

} // namespace ostrel
