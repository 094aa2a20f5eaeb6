// The one answer book store of each data home for the whole process, so the chat assistant
// settings and the chat sessions of every window edit and read the same book; and whether a
// destination list offers live chat at all. Main thread only; stores live until the process ends.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace ostrel {

class AnswerBookStore;
class FileManager;
struct StreamPresetRecord;

namespace ChatAssistantWorkspace {

// The store of `home` (the folder that holds ".ostrel"), made on first use with an empty book and
// loaded from its file; "." and ".." spellings of one folder share a store. `fileManager` is used
// by a store made here and must outlive the process's use of it.
[[nodiscard]] std::shared_ptr<AnswerBookStore> answers(const std::filesystem::path& home, FileManager& fileManager);
[[nodiscard]] std::shared_ptr<AnswerBookStore> answers(const std::filesystem::path& home);

// True when some destination's platform has chat and its chat target is not blank.
[[nodiscard]] bool chatAvailable(const std::vector<StreamPresetRecord>& destinations);

} // namespace ChatAssistantWorkspace

} // namespace ostrel
