/*
 * Checks that BrandKit::copiedKit gives a copy a derived name, an id not yet in use and its
 * source's lowerThird and accent, by running a table of names and used ids through one loop.
 */
#include "Library/BrandKit.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

BrandKit kitNamed(const std::string& name)
{
    BrandKit kit = BrandKit::ostrel;
    kit.name = name;
    kit.lowerThird = "Ada, host";
    return kit;
}

TEST(BrandKit, CopiedKitNamesAndSlugs)
{
    // In "taken twice" the outer spaces are trimmed, the name slugs to launch-copy, and with that
    // and launch-copy-2 both used the id becomes launch-copy-3.
    const struct {
        const char* label;
        std::string name;
        std::set<std::string> used;
        std::string copyName;
        std::string id;
    } cases[] = {
        {"plain", "Launch", {}, "Launch copy", "launch-copy"},
        {"taken twice", " Launch ", {"launch-copy", "launch-copy-2"}, "Launch copy", "launch-copy-3"},
        {"blank", " \n", {}, "New kit", "new-kit"},
        {"accents and a trailing run", "Été 2024!", {}, "Été 2024! copy", "t-2024-copy"},
        {"symbols only", "★", {}, "★ copy", "copy"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const auto copy = BrandKit::copiedKit(kitNamed(each.name), each.used);
        EXPECT_EQ(copy.name, each.copyName);
        EXPECT_EQ(copy.id, each.id);
        EXPECT_EQ(copy.lowerThird, "Ada, host");
        EXPECT_EQ(copy.accent, BrandKit::ostrel.accent);
    }
}

} // namespace
} // namespace ostrel
