/*
 * Checks that a file is replaced as a whole: the new contents are written first and then renamed
 * into place, so a failure at either step keeps the old file. The tests also fix the JSON layout
 * and the rule that a plain write refuses a path already in use. Failures come from a fake file
 * manager, while results are read from the real disk.
 */
#include "Support/AtomicFile.hpp"
#include "Support/FakeFileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;

TEST(AtomicFile, WritesSortedPrettyJSONWithIntegersAndCreatesTheFolder)
{
    const auto path = TestHome::path() / "a" / "b" / "doc.json";
    // The largest unsigned 64-bit integer: passed through a double it would lose its last digits.
    nlohmann::json document = {{"zeta", 1}, {"alpha", 2.5}, {"mid", 18446744073709551615ULL}};
    AtomicFile::writeJSON(path, document, FileManager::standard());
    EXPECT_EQ(testing::readText(path), "{\n  \"alpha\": 2.5,\n  \"mid\": 18446744073709551615,\n  \"zeta\": 1\n}\n");
    // One entry in the folder means that no temporary file was left behind.
    EXPECT_EQ(FileManager::standard().contentsOfDirectory(path.parent_path()).size(), 1U);
}

// Whatever room is reserved, the text is the one `dump(2)` gives: nesting, empty lists and
// objects, escapes, text beyond ASCII and every kind of number.
TEST(AtomicFile, JSONTextIsTheSameWhateverTheExpectedSize)
{
    const auto document = nlohmann::json::parse(R"({"rows": [{"title": "Take \"one\"\n\u00e9\u6f22", "tags": [],
        "tracks": {}, "at": -3, "gain": 0.1, "on": true, "none": null, "nested": [[1, {"a": [2]}], "tab\t"]}], "seq": 7})");
    const std::string expected = document.dump(2) + "\n";
    ASSERT_NE(expected.find("\"tags\": []"), std::string::npos);
    // The size is just a hint for reserving room, so none, too little, the exact length and a far
    // too large 1048576 bytes must give the same text.
    for (const std::size_t size : {std::size_t {0}, std::size_t {3}, expected.size(), std::size_t {1} << 20})
        EXPECT_EQ(AtomicFile::jsonText(document, size), expected) << size;
}

TEST(AtomicFile, FailedWriteOrRenameLeavesThePreviousFileWholeAndNoLitter)
{
    const auto path = TestHome::path() / "store" / "doc.json";
    testing::writeText(path, "old");
    for (auto operation : {FileOperation::write, FileOperation::rename}) {
        FakeFileManager files;
        files.fail(operation);
        EXPECT_THROW(AtomicFile::write(path, "new contents", files), fs::filesystem_error);
        EXPECT_EQ(testing::readText(path), "old");
        EXPECT_EQ(FileManager::standard().contentsOfDirectory(path.parent_path()).size(), 1U);
    }
}

TEST(AtomicFile, ModeHoldsOnTheWrittenFile)
{
    const auto path = TestHome::path() / "secret.json";
    AtomicFile::write(path, "{}", FileManager::standard(), fs::perms::owner_read | fs::perms::owner_write);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file type bits, leaving read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
}

TEST(FileManager, NeverWritesThroughSomethingAlreadyAtThePath)
{
    const auto target = TestHome::path() / "victim";
    testing::writeText(target, "kept");
    const auto link = TestHome::path() / "planted";
    fs::create_symlink(target, link);
    // Following the link would change its target, so the write has to fail. An ordinary existing
    // file is refused too.
    EXPECT_THROW(FileManager::standard().writeFile(link, "overwritten"), fs::filesystem_error);
    EXPECT_THROW(FileManager::standard().writeFile(target, "overwritten"), fs::filesystem_error);
    EXPECT_EQ(testing::readText(target), "kept");
}

} // namespace
} // namespace ostrel
