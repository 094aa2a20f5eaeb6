/*
 * Checks that display names survive a trip through a JSON file below the test home folder. Saving
 * cleans the id and the name before it writes, while reading takes either a path or JSON text and
 * gives a map from id to name. Save answers nullopt on success and a message on refusal, so
 * refusals are compared as text.
 */
#include "Studio/NameBook.hpp"

#include "Support/FileManager.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::TestHome;

std::filesystem::path namesFile()
{
    return TestHome::path() / ".ostrel" / "display-names.json";
}

TEST(NameBook, SaveCleansTrimsAndRemovesNames)
{
    auto& files = FileManager::standard();
    EXPECT_EQ(NameBook::save(" 42 ", "  Left\tscreen \n", namesFile(), files), std::nullopt);
    EXPECT_EQ(NameBook::names(namesFile(), files), (std::map<std::string, std::string> {{"42", "Left screen"}}));
    // A blank name removes the entry, and the "names" object stays in the file, now empty.
    EXPECT_EQ(NameBook::save("42", " \n ", namesFile(), files), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(namesFile())), nlohmann::json::parse(R"({"names": {}})"));
}

TEST(NameBook, RefusesBlankKeysLongNamesAndDamagedFiles)
{
    auto& files = FileManager::standard();
    EXPECT_EQ(NameBook::save("  ", "x", namesFile(), files), "Display id is missing.");
    EXPECT_EQ(NameBook::save("k", std::string(81, 'n'), namesFile(), files), "Use 80 characters or fewer.");
    // The limit applies after trimming: 80 letters and a space pass, while 81 letters are refused.
    EXPECT_EQ(NameBook::save("k", std::string(80, 'n') + " ", namesFile(), files), std::nullopt);
    EXPECT_EQ(NameBook::save("k", std::string(79, 'n') + "\u00E9\u00E9", namesFile(), files), "Use 80 characters or fewer.");

    testing::writeText(namesFile(), "not json");
    // Reading takes a damaged file as holding no names. Saving has to refuse it, because a write
    // based on that empty map would destroy the text still in the file.
    EXPECT_TRUE(NameBook::names(namesFile(), files).empty());
    EXPECT_EQ(NameBook::save("k", "x", namesFile(), files), "The name file is damaged. It was left alone.");
    EXPECT_EQ(testing::readText(namesFile()), "not json");
}

TEST(NameBook, ReadingKeepsKeysAsWrittenAndSkipsWhatIsNotAName)
{
    // Reading trims values but not keys. The number under "7", the blank key and the blank name
    // are each dropped without spoiling the rest.
    EXPECT_EQ(NameBook::names(R"({"names": {" 42 ": " A ", "7": 5, "  ": "blank key", "8": "  "}, "other": 1})"),
        (std::map<std::string, std::string> {{" 42 ", "A"}}));
    EXPECT_TRUE(NameBook::names("{}").empty());

    // A wrong type under "names" is not damage as long as the file is a JSON object: the 5 gives
    // way to a new map and "other" survives.
    testing::writeText(namesFile(), R"({"names": 5, "other": true})");
    EXPECT_EQ(NameBook::save("9", "Nine", namesFile(), FileManager::standard()), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(namesFile())),
        nlohmann::json::parse(R"({"names": {"9": "Nine"}, "other": true})"));
}

} // namespace
} // namespace ostrel
