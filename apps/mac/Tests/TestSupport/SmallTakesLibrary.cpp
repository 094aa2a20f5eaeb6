/*
 * Encodes one small movie and gives makeLibraryHome a callback that copies it, so more takes don't
 * mean more encoding.
 */
#include "SmallTakesLibrary.hpp"

#include "LibraryHome.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <filesystem>

namespace ostrel::testing {

void makeLibraryOfSmallTakes(const LegacyPaths& paths, int takes)
{
    const std::filesystem::path movie = TestHome::path() / "movie.mp4";
    makeTake(movie, /*seconds=*/2, /*width=*/320, /*height=*/180);
    makeLibraryHome(paths, TestHome::path() / "library", takes, /*legacy=*/false,
        [&movie](const std::filesystem::path& to) { std::filesystem::copy_file(movie, to); });
    // Removed only after makeLibraryHome returns, as the callback reads from it.
    std::filesystem::remove(movie);
}

} // namespace ostrel::testing
