// The presenter's answer book: stored questions with prepared answers, the assistant switch and
// the presenter's chat identity; the one text normalization of live chat and the matching of a
// viewer's message against the stored questions (pure, any thread). AnswerBookStore owns the file
// "chat-answers.json" in the data folder, is used on the main thread only and never throws; an
// unreadable file is never overwritten.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

struct ChatAnswer {
    std::string id; // a UUID
    std::string question;
    std::string answer;
    bool operator==(const ChatAnswer&) const = default;
};

struct AnswerBook {
    std::vector<ChatAnswer> entries;
    bool enabled = false;
    std::string operatorHandle;
    std::string operatorName;

    // Case- and accent-folded words of any script joined by single spaces.
    [[nodiscard]] static std::string normalize(std::string_view text);
    // The best stored pair with a non-blank answer scoring at or above the threshold; the later
    // pair wins a tie.
    [[nodiscard]] std::optional<ChatAnswer> match(std::string_view text, double threshold) const;

    bool operator==(const AnswerBook&) const = default;
};

// What a store tells when its book changes (the chat assistant).
class AnswerBookListener {
public:
    virtual ~AnswerBookListener();
    virtual void configurationChanged() = 0;
};

class AnswerBookStore {
public:
    // Without a home nothing is ever read or written.
    AnswerBookStore(AnswerBook book, std::optional<std::filesystem::path> home, FileManager& fileManager);

    [[nodiscard]] const AnswerBook& book() const { return m_book; }
    [[nodiscard]] const std::string& failure() const { return m_failure; }

    // Held weakly; a released listener is skipped and dropped at the next observe().
    void observe(const std::shared_ptr<AnswerBookListener>& listener);
    // Replaces the book, tells the listeners, then saves unless the file was found damaged.
    void update(AnswerBook book);

private:
    AnswerBook m_book;
    std::string m_failure;
    std::optional<std::filesystem::path> m_file;
    bool m_damaged = false;
    std::vector<std::weak_ptr<AnswerBookListener>> m_listeners;
    FileManager& m_fileManager;
};

} // namespace ostrel
