/*
 * Checks where unsaved prompter text is put and how it is found again. A list of folders in order
 * of preference is built from the data folder and the environment, and both writing and finding
 * walk that same list. Writing takes the first folder that works and a file name that is still
 * free there, so no earlier text is lost. Finding returns one leftover with its path and text.
 */
#include "Studio/PrompterLeftover.hpp"

#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

TEST(PrompterLeftover, TheDataFolderComesFirstThenTheUsersStateFolder)
{
    const LegacyPaths paths {"/home/a"};
    const fs::path data = "/home/a/.ostrel";
    // A relative XDG_STATE_HOME is ignored in favour of HOME. With HOME empty or unset there is no
    // second folder at all. The data folder comes from the paths object, so it stays under /home/a
    // even when HOME says /home/b.
    const std::pair<std::map<std::string, std::string>, std::vector<fs::path>> cases[] = {
        {{{"XDG_STATE_HOME", "/state"}, {"HOME", "/home/b"}}, {data, "/state/ostrel"}},
        {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/home/b"}}, {data, "/home/b/.local/state/ostrel"}},
        {{{"HOME", "/home/b"}}, {data, "/home/b/.local/state/ostrel"}},
        {{{"HOME", ""}}, {data}},
        {{}, {data}},
    };
    for (const auto& [environment, folders] : cases)
        EXPECT_EQ(PrompterLeftover::folders(paths, environment), folders) << environment.size();
}

TEST(PrompterLeftover, AScriptTakesAFreeNameAndFallsBackToTheStateFolder)
{
    const fs::path home = testing::TestHome::path();
    const fs::path data = home / "data";
    const fs::path state = home / "state";
    FileManager& files = FileManager::standard();
    // Neither folder exists yet, and looking there is no error. The write below has to create the
    // data folder itself.
    EXPECT_EQ(PrompterLeftover::find({data, state}, files), std::nullopt);

    const fs::path first = PrompterLeftover::write("Good morning", {data, state}, files);
    EXPECT_EQ(first, data / "prompter-unsaved.txt");
    EXPECT_EQ(testing::readText(first), "Good morning");
    // Only the owner may read or write the file, as it holds the user's own words. The mask drops
    // the special mode bits so that just the nine permission bits are compared.
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path second = PrompterLeftover::write("Good evening", {data, state}, files);
    EXPECT_EQ(second, data / "prompter-unsaved-2.txt") << "the first is never replaced";
    EXPECT_EQ(testing::readText(first), "Good morning");
    EXPECT_EQ(PrompterLeftover::find({data, state}, files), (PrompterLeftover::Found {first, "Good morning"}));
    // With the first name gone, the search must still reach "-2": a gap in the numbering does not
    // end it.
    fs::remove(first);
    EXPECT_EQ(PrompterLeftover::find({data, state}, files), (PrompterLeftover::Found {second, "Good evening"}));

    // A data folder that cannot be made (a file stands in its place) leaves the state folder.
    const fs::path blocked = home / "blocked";
    testing::writeText(blocked, "a file");
    const fs::path kept = PrompterLeftover::write("Kept elsewhere", {blocked / ".ostrel", state}, files);
    EXPECT_EQ(kept, state / "prompter-unsaved.txt");
    // The search has to get past the blocked folder too, or text saved in the state folder would
    // never be offered again.
    EXPECT_EQ(PrompterLeftover::find({blocked / ".ostrel", state}, files), (PrompterLeftover::Found {kept, "Kept elsewhere"}));
    // When the last folder fails, write throws rather than returning, so the caller learns that
    // the text was not kept.
    EXPECT_THROW((void)PrompterLeftover::write("Nowhere", {blocked / ".ostrel"}, files), std::exception);
}

} // namespace
} // namespace ostrel
