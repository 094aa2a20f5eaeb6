/*
 * Covers brand kits at two levels. The LibraryRules calls edit a catalog held in memory as JSON,
 * while the LibraryDesk calls go through a library under the test home, where each save must see
 * what the one before it stored. Refusals are LibraryErrors whose exact wording is checked.
 */
#include "Library/BrandKitStore.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryView.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::ThrowsError;

// Starts from the built-in kit so that only the id and name differ between test kits.
BrandKit kit(const std::string& id, const std::string& name)
{
    BrandKit result = BrandKit::ostrel;
    result.id = id;
    result.name = name;
    return result;
}

TEST(BrandKitStore, SavingReplacesByExactIdAndAppendsOtherwise)
{
    json catalog = {{"kits", {LibraryRules::brandJSON(kit("a", "A")), LibraryRules::brandJSON(kit("b", "B"))}}};
    LibraryRules::saveBrand(catalog, kit("a", "A2"));
    // Ids are matched without trimming, so " a " does not replace "a" but is added at the end,
    // while the replaced kit keeps its position.
    LibraryRules::saveBrand(catalog, kit(" a ", "Spaced"));
    ASSERT_EQ(catalog["kits"].size(), 3U);
    EXPECT_EQ(catalog["kits"][0]["name"], "A2");
    EXPECT_EQ(catalog["kits"][1]["id"], "b");
    EXPECT_EQ(catalog["kits"][2]["id"], " a ");

    // Both fields are blank here, and the name's message shows that the name is checked before the
    // id. Whitespace alone counts as blank.
    EXPECT_THAT([&] { LibraryRules::saveBrand(catalog, kit(" ", "  ")); }, ThrowsError<LibraryError>("a brand kit needs a name"));
    EXPECT_THAT([&] { LibraryRules::saveBrand(catalog, kit(" ", "X")); }, ThrowsError<LibraryError>("a brand kit needs an id"));
}

TEST(BrandKitStore, PickingNeedsASavedKitAndAProject)
{
    json catalog = {{"kits", {LibraryRules::brandJSON(BrandKit::ostrel)}}, {"projects", {{{"id", "p1"}}}}};
    // The choice is written into the project's own entry in the catalog passed in, and the
    // returned text names the kit.
    EXPECT_EQ(LibraryRules::pickBrand(catalog, "p1", "ostrel"), "Ostrel brand kit");
    EXPECT_EQ(catalog["projects"][0]["brand_kit_id"], "ostrel");
    EXPECT_THAT([&] { (void)LibraryRules::pickBrand(catalog, "p1", "nope"); }, ThrowsError<LibraryError>("that brand kit is not saved"));
    EXPECT_THAT([&] { (void)LibraryRules::pickBrand(catalog, "p2", "ostrel"); },
        ThrowsError<LibraryError>("that project is not in the list"));
}

TEST(BrandKitStore, CopiesOfTheDefaultKitGetFreshIds)
{
    const LegacyPaths paths{testing::TestHome::path()};
    const auto first = LibraryDesk::saveCopiedBrand(paths, BrandKit::ostrel, FileManager::standard());
    // The same source is copied again, and since ostrel-copy is now taken the id gets the suffix
    // -2 rather than overwriting the first copy.
    const auto second = LibraryDesk::saveCopiedBrand(paths, BrandKit::ostrel, FileManager::standard());
    EXPECT_EQ(first.name, "Ostrel copy");
    EXPECT_EQ(first.id, "ostrel-copy");
    EXPECT_EQ(second.id, "ostrel-copy-2");
    const auto view = LibraryDesk::load(paths, FileManager::standard());
    // The built-in kit is listed first although this test never saved it, followed by the copies
    // in the order they were saved.
    EXPECT_EQ(view.kits, (std::vector<BrandKit>{BrandKit::ostrel, first, second}));
}

} // namespace
} // namespace ostrel
