/*
 * Covers the stored questions and answers used for chat: text is normalized, a message is scored
 * against the entries, and the store loads, saves and announces the book. The store tests share
 * one path under the test home and read the file directly, so they check what reached the disk as
 * well as what the store reports.
 */
#include "Live/Chat/AnswerBook.hpp"

#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using ostrel::testing::readText;
using ostrel::testing::TestHome;
using ostrel::testing::writeText;

const std::string idA = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
const std::string idB = "0B4C7D1E-2F3A-4B5C-8D6E-7F8091A2B3C4";

TEST(AnswerBook, NormalizeFoldsCaseAndAccentsAndSplitsAtNonWords)
{
    // The accent is folded, the hyphen becomes a word break and the trailing punctuation leaves no
    // space behind.
    EXPECT_EQ(AnswerBook::normalize("Où est-il ?"), "ou est il");
    EXPECT_EQ(AnswerBook::normalize("  Hello,   WORLD!! "), "hello world");
    EXPECT_EQ(AnswerBook::normalize("???"), "");
    EXPECT_EQ(AnswerBook::normalize("Ünïcode 42"), "unicode 42");
}

TEST(AnswerBook, MatchFollowsCoverageAndPrecision)
{
    AnswerBook book;
    // The second entry has a blank answer, so it can't be matched, even by its exact question at a
    // threshold of 0.1.
    book.entries = {{idA, "What is the refund policy", "30 days"}, {idB, "stream schedule", "   "}};
    EXPECT_EQ(book.match("refund policy please", 0.55)->id, idA);
    // This one word scores between the two thresholds: it passes at 0.55 and fails at 0.7 on the
    // next line.
    EXPECT_EQ(book.match("policy", 0.55)->id, idA);
    EXPECT_EQ(book.match("policy", 0.7), std::nullopt);
    // A threshold of zero is not enough by itself; this text shares no word with either question.
    EXPECT_EQ(book.match("how do you do", 0.0), std::nullopt);
    EXPECT_EQ(book.match("stream schedule", 0.1), std::nullopt);
    EXPECT_EQ(book.match("refund policy for bananas", 0.55)->id, idA);
    EXPECT_EQ(book.match("refund policy for bananas and apples", 0.7), std::nullopt);

    // Both questions normalize to the same words and so tie. The later entry wins.
    book.entries = {{idA, "refund policy", "one"}, {idB, "Refund policy?", "two"}};
    EXPECT_EQ(book.match("refund policy", 0.55)->id, idB);
}

std::filesystem::path bookFile() { return TestHome::path() / ".ostrel" / "chat-answers.json"; }

TEST(AnswerBookStore, SavesCompactJSONAndLoadsItBack)
{
    AnswerBook book;
    // The id is given in lower case, so comparing the saved one with idA shows that ids are
    // written in upper case.
    book.entries = {{"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "q", "a"}};
    book.enabled = true;
    book.operatorHandle = "host";
    AnswerBookStore store({}, TestHome::path(), FileManager::standard());
    store.update(book);
    EXPECT_EQ(store.failure(), "");
    const auto saved = nlohmann::json::parse(readText(bookFile()));
    EXPECT_EQ(saved["entries"][0]["id"], idA);
    // Compact means a single line, with no newline at the end either.
    EXPECT_EQ(readText(bookFile()).find('\n'), std::string::npos);
    EXPECT_EQ(std::filesystem::status(bookFile()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const AnswerBookStore reloaded({}, TestHome::path(), FileManager::standard());
    EXPECT_TRUE(reloaded.book().enabled);
    EXPECT_EQ(reloaded.book().operatorHandle, "host");
    EXPECT_EQ(reloaded.book().entries[0].question, "q");
}

// In each case the store falls back to the book it was given and reports the failure. A later
// update must leave the file's text as it was and keep the same message, so a damaged book can
// still be recovered by hand.
TEST(AnswerBookStore, DamagedFileIsNeverOverwritten)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing operatorName", R"({"entries":[],"enabled":true,"operatorHandle":""})"},
        {"id not a UUID", R"({"entries":[{"id":"x","question":"q","answer":"a"}],"enabled":true,"operatorHandle":"","operatorName":""})"},
        {"not JSON", "{nope"},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        writeText(bookFile(), text);
        AnswerBook given;
        given.operatorName = "given";
        AnswerBookStore store(given, TestHome::path(), FileManager::standard());
        EXPECT_EQ(store.book(), given);
        EXPECT_EQ(store.failure(), "The answer book could not be read. The existing file was left unchanged.");
        store.update(AnswerBook{});
        EXPECT_EQ(readText(bookFile()), text);
        EXPECT_EQ(store.failure(), "The answer book could not be read. The existing file was left unchanged.");
    }
}

class CountingListener : public AnswerBookListener {
public:
    int calls = 0;
    void configurationChanged() override { ++calls; }
};

TEST(AnswerBookStore, TellsLiveListenersAndReportsFailedSaves)
{
    FakeFileManager files;
    AnswerBookStore store({}, TestHome::path(), files);
    auto kept = std::make_shared<CountingListener>();
    auto released = std::make_shared<CountingListener>();
    store.observe(kept);
    store.observe(released);
    // The test lets go of this listener before the update, which must still reach the other one.
    released.reset();
    files.fail(FileOperation::rename);
    store.update(AnswerBook{});
    // Listeners hear of the new book even though saving it failed.
    EXPECT_EQ(kept->calls, 1);
    EXPECT_EQ(store.failure(), "The answer book could not be saved.");
    EXPECT_FALSE(std::filesystem::exists(bookFile()));
    // The folder exists but is empty, so the failed rename left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(bookFile().parent_path()), {}), 0);
    // A later save that succeeds clears the failure text.
    store.update(AnswerBook{});
    EXPECT_EQ(store.failure(), "");

    AnswerBookStore homeless({}, std::nullopt, files);
    homeless.observe(kept);
    homeless.update(AnswerBook{{{idA, "q", "a"}}});
    // One call for each of the three updates: the failed save, the good save and the store without
    // a home.
    EXPECT_EQ(kept->calls, 3);
    EXPECT_EQ(homeless.failure(), "");
}

} // namespace
} // namespace ostrel
