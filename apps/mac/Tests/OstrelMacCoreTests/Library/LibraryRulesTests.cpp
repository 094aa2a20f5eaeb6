/*
 * Checks the lenient readers that pull typed values out of catalog JSON, and the counter that
 * numbers new ids. The readers take a pointer, with null standing for an absent key, and answer an
 * unsuitable value with an empty result instead of an exception. freshID works on the whole
 * catalog and changes its seq.
 */
#include "Library/LibraryRules.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;

TEST(LibraryRules, ReadersAcceptOnlyTheirForms)
{
    struct Case {
        const char* label;
        std::optional<json> value; // none: the key is absent
        std::optional<std::uint64_t> uint;
        std::optional<std::string> string;
    };
    // The number readers differ: uint refuses 2.0 although it is whole, and the text "3" as well,
    // while string also takes numbers and prints them, so 1e3 gives "1000" and 2.0 gives "2".
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt, std::nullopt},
        {"null", json(nullptr), std::nullopt, std::nullopt},
        {"unsigned", json::parse("7"), 7, "7"},
        {"largest unsigned", json::parse("18446744073709551615"), 18446744073709551615ULL, "18446744073709551615"},
        {"negative", json::parse("-1"), std::nullopt, "-1"},
        {"whole float", json::parse("2.0"), std::nullopt, "2"},
        {"fraction", json::parse("2.5"), std::nullopt, "2.5"},
        {"exponent", json::parse("1e3"), std::nullopt, "1000"},
        {"true", json(true), std::nullopt, std::nullopt},
        {"text", json("3"), std::nullopt, "3"},
        {"list", json::array({1}), std::nullopt, std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        const json* value = item.value ? &*item.value : nullptr;
        EXPECT_EQ(LibraryRules::uint(value), item.uint);
        EXPECT_EQ(LibraryRules::string(value), item.string);
    }
}

TEST(LibraryRules, ListReadersSkipOtherElements)
{
    const auto mixed = json::parse(R"(["a", 1, {"id": "x"}, "b", null, {"id": "y"}])");
    EXPECT_EQ(LibraryRules::stringList(&mixed), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(LibraryRules::array(&mixed), (std::vector<json>{{{"id", "x"}}, {{"id", "y"}}}));
    const json object = {{"a", 1}};
    EXPECT_TRUE(LibraryRules::array(&object).empty());
    EXPECT_TRUE(LibraryRules::stringList(nullptr).empty());
}

TEST(LibraryRules, FreshIDDrawsFromTheSharedCounter)
{
    json catalog = {{"seq", 0}};
    EXPECT_EQ(LibraryRules::freshID(catalog, "folder"), "folder-1");
    EXPECT_EQ(LibraryRules::freshID(catalog, "cat"), "cat-2");
    EXPECT_EQ(catalog["seq"], 2);

    // A seq held as text counts as nothing handed out yet, so numbering starts at 1.
    json unreadable = {{"seq", "3"}};
    EXPECT_EQ(LibraryRules::freshID(unreadable, "trash"), "trash-1");

    // At the largest 64-bit value the counter stays put. Wrapping round to 0 would hand out low
    // numbers a second time.
    json full = {{"seq", json::parse("18446744073709551615")}};
    EXPECT_EQ(LibraryRules::freshID(full, "recover"), "recover-18446744073709551615");
    EXPECT_EQ(full["seq"].get<std::uint64_t>(), 18446744073709551615ULL);
}

} // namespace
} // namespace ostrel
