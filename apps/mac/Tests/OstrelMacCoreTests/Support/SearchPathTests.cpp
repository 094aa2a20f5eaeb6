/*
 * Checks that a colon-separated list becomes its folders in the order given, with empty entries
 * skipped.
 */
#include "Support/SearchPath.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SearchPath, NamesTheNonEmptyFoldersInOrder)
{
    struct Case {
        const char* label;
        std::string_view list;
        std::vector<std::filesystem::path> folders;
    };
    // ":/a::/b:" splits into five entries, of which three are empty, so only "/a" and "/b" remain.
    const Case cases[] = {
        {"empty", "", {}},
        {"one", "/usr/bin", {"/usr/bin"}},
        {"in order", "/opt/x/bin:/usr/bin", {"/opt/x/bin", "/usr/bin"}},
        {"empty entries left out", ":/a::/b:", {"/a", "/b"}},
        {"only colons", ":::", {}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(SearchPath::folders(entry.list), entry.folders);
    }
}

} // namespace
} // namespace ostrel
