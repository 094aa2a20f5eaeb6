/*
 * Checks that each layout survives the trip through its catalog name and its raw value, and that
 * parsing neither trims nor ignores case.
 */
#include "Studio/StudioLayout.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(StudioLayout, ParsesCatalogNamesAndRawValuesExactly)
{
    for (const auto layout : StudioLayout::allCases) {
        const StudioLayout value(layout);
        SCOPED_TRACE(value.rawValue());
        EXPECT_EQ(StudioLayout::fromCatalogName(value.catalogName()), layout);
        // The catalog parser takes both spellings, the raw value parser just its own, so
        // side_by_side is refused there.
        EXPECT_EQ(StudioLayout::fromCatalogName(value.rawValue()), layout);
        EXPECT_EQ(StudioLayout::fromRawValue(value.rawValue()), layout);
        EXPECT_EQ(value.id(), value.rawValue());
    }
    EXPECT_EQ(StudioLayout::fromRawValue("side_by_side"), std::nullopt);
    EXPECT_EQ(StudioLayout::fromCatalogName("Side_by_side"), std::nullopt);
    EXPECT_EQ(StudioLayout::fromCatalogName(" pip"), std::nullopt);
    EXPECT_EQ(StudioLayout(StudioLayout::presenterSlides).catalogName(), "presenter_slides");
    EXPECT_EQ(StudioLayout(StudioLayout::pip).title(), "Picture in picture");
}

} // namespace
} // namespace ostrel
