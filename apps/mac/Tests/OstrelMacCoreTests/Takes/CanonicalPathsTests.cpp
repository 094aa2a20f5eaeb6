#include "Takes/CanonicalPaths.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// One set answers a whole pass exactly as weakly_canonical() answers each path alone: through
// linked folders and files, missing tails, "." and "..", and relative paths.
TEST(CanonicalPaths, AnswersWhatWeaklyCanonicalAnswers)
{
    const auto home = fs::weakly_canonical(testing::TestHome::path());
    testing::writeText(home / "real/2024/01/take/take.mp4", "m");
    testing::writeText(home / "elsewhere/movie.mp4", "m");
    fs::create_directory_symlink(home / "real/2024", home / "linked");
    fs::create_symlink(home / "elsewhere/movie.mp4", home / "real/2024/01/take/link.mp4");
    const fs::path paths[] = {
        home / "real/2024/01/take/take.mp4",
        home / "real/2024/01/take",
        home / "linked/01/take/take.mp4",
        home / "real/2024/01/take/link.mp4",
        home / "linked/01/take/link.mp4",
        home / "real/2024/01/missing/take.mp4",
        home / "linked/01/../01/take/take.mp4",
        home / "real/./2024/01/take/",
        "relative/take.mp4",
        "/",
    };
    CanonicalPaths resolved;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& path : paths) {
            SCOPED_TRACE(path.string());
            EXPECT_EQ(resolved.of(path), fs::weakly_canonical(path));
        }
    }
}

} // namespace
} // namespace ostrel
