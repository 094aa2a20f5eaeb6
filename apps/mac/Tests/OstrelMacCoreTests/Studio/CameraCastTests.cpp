/*
 * Checks the cleaning of device ids and the bookkeeping of which cameras sit in which layout. A
 * cast maps a layout key to a seat with an active camera, its members in order and an optional
 * second camera. Reading turns loose JSON into such seats, and each edit takes a cast and returns
 * a new one. After an edit the active camera is a member, the second differs from it, and a layout
 * without members is gone from the cast.
 */
#include "Studio/CameraCast.hpp"
#include "Studio/StudioPresetEdit.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using CameraCast::Cast;

// The layout text becomes the map key as it is, so callers must pass a key that is already
// normalised.
Cast castOf(const char* layout, CameraSeat seat)
{
    return Cast {{layout, std::move(seat)}};
}

TEST(StudioPresetEdit, DeviceIDsAreTrimmedAndBounded)
{
    // Outer whitespace is trimmed, but a tab inside, or a length above 256, makes the whole id
    // empty instead of being repaired or cut.
    EXPECT_EQ(StudioPresetEdit::deviceID("  cam-1\n"), "cam-1");
    EXPECT_EQ(StudioPresetEdit::deviceID(" \t "), "");
    EXPECT_EQ(StudioPresetEdit::deviceID("a\tb"), "");
    EXPECT_EQ(StudioPresetEdit::deviceID(std::string(256, 'x')), std::string(256, 'x'));
    EXPECT_EQ(StudioPresetEdit::deviceID(std::string(257, 'x')), "");
    EXPECT_EQ(StudioPresetEdit::deviceID("Kamera \u00e9"), "Kamera \u00e9");
}

TEST(CameraCast, LayoutKeysAcceptTitlesAndCatalogNamesOnly)
{
    EXPECT_EQ(CameraCast::layoutKey(" Side by side "), "side_by_side");
    EXPECT_EQ(CameraCast::layoutKey("SIDE-BY-SIDE"), "side_by_side");
    EXPECT_EQ(CameraCast::layoutKey("Three Way"), "three_way");
    // Case, spaces and hyphens are evened out, but a camel-case name is not split into words. With
    // such a name toggle hands back the empty cast it was given, while setSecond reports nullopt.
    EXPECT_EQ(CameraCast::layoutKey("presenterSlides"), std::nullopt);
    EXPECT_EQ(CameraCast::layoutKey("oval"), std::nullopt);
    EXPECT_EQ(CameraCast::toggle("A", "presenterSlides", {}), Cast {});
    EXPECT_EQ(CameraCast::setSecond("A", "presenterSlides", {}), std::nullopt);
}

TEST(CameraCast, ReadsStoredSeatsThroughNormalisation)
{
    for (const char* text : {"[1, 2]", "3", "null"})
        EXPECT_EQ(CameraCast::read(nlohmann::json::parse(text)), Cast {});

    const auto stored = nlohmann::json::parse(R"({
        "Three Way": {"members": ["A", "  A ", "", "B", {"x": 1}], "active": "C"},
        "grid": {"members": ["A", 7], "active": "A", "second": 9},
        "pip": {"members": ["A\tB", "D"], "active": false},
        "oval": {"members": ["A"]},
        "full": "A"
    })");
    const Cast cast = CameraCast::read(stored);
    // In three_way the active C was not a member and is put first, the two spellings of A become
    // one, and A is chosen as second because none was stored. In grid the numbers 7 and 9 become
    // text, and the second joins the members. In pip the id with a tab is dropped, so D takes over
    // as active and nobody is left for second.
    EXPECT_EQ(cast, (Cast {
                        {"three_way", CameraSeat("C", {"C", "A", "B"}, "A")},
                        {"grid", CameraSeat("A", {"A", "7", "9"}, "9")},
                        {"pip", CameraSeat("D", {"D"}, "")},
                    }));
    EXPECT_EQ(CameraCast::seat("three way", cast), CameraSeat("C", {"C", "A", "B"}, "A"));
    EXPECT_EQ(CameraCast::seat("full", cast), CameraSeat());

    auto withEmpty = cast;
    withEmpty["full"] = CameraSeat();
    // Seats without members are left out on writing, and the second key is written even when it is
    // empty.
    EXPECT_EQ(CameraCast::object(withEmpty), nlohmann::json::parse(R"({
        "three_way": {"active": "C", "members": ["C", "A", "B"], "second": "A"},
        "grid": {"active": "A", "members": ["A", "7", "9"], "second": "9"},
        "pip": {"active": "D", "members": ["D"], "second": ""}
    })"));
    EXPECT_EQ(CameraCast::read(CameraCast::object(cast)), cast);
}

TEST(CameraCast, EditsKeepTheSeatInvariants)
{
    // toggle removes the active camera: the first remaining member takes over.
    EXPECT_EQ(CameraCast::toggle("A", "pip", castOf("pip", CameraSeat("A", {"A", "B", "C"}, "B"))),
        castOf("pip", CameraSeat("B", {"B", "C"}, "")));
    // A camera added to a seat without a second takes that place. Removing the last member, as in
    // the next check, removes the layout from the cast.
    EXPECT_EQ(CameraCast::toggle("D", "pip", castOf("pip", CameraSeat("A", {"A"}, ""))),
        castOf("pip", CameraSeat("A", {"A", "D"}, "D")));
    EXPECT_EQ(CameraCast::toggle("A", "pip", castOf("pip", CameraSeat("A", {"A"}, ""))), Cast {});
    EXPECT_EQ(CameraCast::toggle("A", "pip", {}), castOf("pip", CameraSeat("A", {"A"}, "")));

    const auto [activated, switched] = CameraCast::activate("B", "pip", castOf("pip", CameraSeat("A", {"A", "B"}, "B")));
    EXPECT_TRUE(switched);
    // The two cameras swap roles while the member order stays as it was. The flag reports whether
    // the active camera changed, so an id that is not a member gives false.
    EXPECT_EQ(activated, castOf("pip", CameraSeat("B", {"A", "B"}, "A")));
    EXPECT_FALSE(CameraCast::activate("Z", "pip", activated).second);

    const Cast seated = castOf("pip", CameraSeat("A", {"A", "B"}, "B"));
    // The active camera cannot also be the second, so the cast stays the same. Clearing the second
    // keeps B as a member, and an unseated C joins the members first.
    EXPECT_EQ(CameraCast::setSecond("A", "pip", seated), seated);
    EXPECT_EQ(CameraCast::setSecond("", "pip", seated), castOf("pip", CameraSeat("A", {"A", "B"}, "")));
    EXPECT_EQ(CameraCast::setSecond("C", "pip", seated), castOf("pip", CameraSeat("A", {"A", "B", "C"}, "C")));
    EXPECT_EQ(CameraCast::setSecond("C", "pip", {}), Cast {});

    EXPECT_EQ(CameraCast::adoptProgram("A", "pip", seated), seated);
    EXPECT_EQ(CameraCast::adoptProgram("B", "pip", seated), castOf("pip", CameraSeat("B", {"A", "B"}, "A")));
    // An unseated camera is added and made active, and B stays second, while adopting the second
    // itself swaps the two. A cast without this layout is returned unchanged, and an unknown
    // layout name gives nullopt.
    EXPECT_EQ(CameraCast::adoptProgram("C", "pip", seated), castOf("pip", CameraSeat("C", {"A", "B", "C"}, "B")));
    EXPECT_EQ(CameraCast::adoptProgram("C", "pip", {}), Cast {});
    EXPECT_EQ(CameraCast::adoptProgram("C", "sideBySide", seated), std::nullopt);

    EXPECT_EQ(CameraCast::merge("Grid", CameraSeat("", {" X "}), {}), castOf("grid", CameraSeat("X", {"X"}, "")));
    // Merging an empty seat is how a layout is removed.
    EXPECT_EQ(CameraCast::merge("Grid", CameraSeat(), castOf("grid", CameraSeat("X", {"X"}))), Cast {});
}

} // namespace
} // namespace ostrel
